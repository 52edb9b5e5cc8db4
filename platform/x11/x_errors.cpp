#include "platform/x11/x_errors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::x11 {

namespace {

// The requests of one scope: serials from `first` up to (not including) `end`, or open
// while the scope lives. Kept until the server has answered past them, since their
// errors arrive later.
struct Span {
  std::size_t id;
  unsigned long first;
  unsigned long end = 0;
  bool open = true;
  ForeseenErrors::Kind kind;
};

std::vector<Span>& Spans() {
  static std::vector<Span> spans;
  return spans;
}

int renderBadPicture = -1;  // RENDER's BadPicture, asked at the handler's installation

bool Expected(const XErrorEvent& e) {
  const int code = e.error_code;
  return std::ranges::any_of(Spans(), [&e, code](const Span& s) {
    if (e.serial < s.first || (!s.open && e.serial >= s.end)) return false;
    return code == BadWindow || code == BadDrawable || code == renderBadPicture ||
           (code == BadMatch && s.kind == ForeseenErrors::WindowGoneOrUnmapped);
  });
}

bool Reporting() {
  static const bool report = [] {
    const char* value = std::getenv("GUIDELINE_X_ERRORS");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return report;
}

// No request may be made in here: Xlib calls the handler while it waits for a reply.
int HandleXError(Display* display, XErrorEvent* error) {
  if (Expected(*error) || !Reporting()) return 0;
  char text[256] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "guideline: X error: %s (request %d.%d, resource 0x%lx, serial %lu)\n", text,
               error->request_code, error->minor_code, error->resourceid, error->serial);
  return 0;
}

}  // namespace

ForeseenErrors::ForeseenErrors(Display* display, Kind kind) : display_(display) {
  static std::size_t next = 0;
  std::vector<Span>& spans = Spans();
  // Spans whose every answer has arrived can go.
  const unsigned long answered = LastKnownRequestProcessed(display);
  std::erase_if(spans, [answered](const Span& s) { return !s.open && s.end <= answered; });
  id_ = next++;
  spans.push_back({id_, NextRequest(display), 0, true, kind});
}

ForeseenErrors::~ForeseenErrors() {
  std::vector<Span>& spans = Spans();
  for (auto s = spans.begin(); s != spans.end(); ++s) {
    if (s->id != id_) continue;
    s->end = NextRequest(display_);
    s->open = false;
    if (s->end == s->first) spans.erase(s);  // no request made
    return;
  }
}

void HandleXErrors(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(display, "RENDER", &opcode, &event, &error)) renderBadPicture = error + 1;
  XSetErrorHandler(HandleXError);
}

}  // namespace platform::x11
