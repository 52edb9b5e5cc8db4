#include "platform/x11/keep_above.h"

#include <algorithm>

#include "platform/x11/top_level.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"

namespace platform::x11 {

KeepAbove::KeepAbove(const XConnection& x, long rootMask) : x_(x), rootMask_(rootMask) {
  XSelectInput(x_.display(), x_.root(), rootMask_);
}

void KeepAbove::AddOurs(Window w) {
  if (!Ours(w)) ours_.push_back(w);
}

void KeepAbove::RemoveOurs(Window w) {
  std::erase(ours_, w);
  std::erase(kept_, w);
  std::erase(raised_, w);
  ourGeometry_.erase(w);
  visibility_.erase(w);
}

void KeepAbove::Keep(Window w, bool keep) {
  const bool kept = std::find(kept_.begin(), kept_.end(), w) != kept_.end();
  if (keep == kept) return;
  if (keep) {
    // In creation order, so that the bubble goes above the line.
    kept_.push_back(w);
    // The rank is the position in ours_, not the order of the Keep calls: with ours_ {A, B},
    // keeping B and then A still gives {A, B}, and B ends on top.
    std::stable_sort(kept_.begin(), kept_.end(), [this](Window a, Window b) {
      return std::find(ours_.begin(), ours_.end(), a) < std::find(ours_.begin(), ours_.end(), b);
    });
    dirty_ = true;
  } else {
    std::erase(kept_, w);
  }
}

bool KeepAbove::Ours(Window w) const {
  return std::find(ours_.begin(), ours_.end(), w) != ours_.end();
}

bool KeepAbove::Kept(Window w) const {
  return std::find(kept_.begin(), kept_.end(), w) != kept_.end();
}

void KeepAbove::Release(Window w, Window owner) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!watching_) others_.clear();  // no events told us of them
  const Window top = TopLevel(x_.display(), owner);
  // Shown, whatever kind of window the manager's frame is (fluxbox's are override-redirect).
  XWindowAttributes a;
  Window under =
      top != 0 && XGetWindowAttributes(x_.display(), top, &a) && a.map_state == IsViewable ? top
                                                                                           : 0;
  if (under == 0) {
    if (!XQueryTree(x_.display(), x_.root(), &root, &parent, &children, &count)) return;
    for (unsigned i = count; i-- > 0 && under == 0;)
      if (!Ours(children[i]) && Covers(children[i])) under = children[i];
    if (children != nullptr) XFree(children);
  }
  if (under == 0) return;
  XWindowChanges below{};
  below.sibling = under;
  below.stack_mode = Below;
  XConfigureWindow(x_.display(), w, CWSibling | CWStackMode, &below);
}

void KeepAbove::SelectAlso(long mask) {
  if (mask == also_) return;
  also_ = mask;
  SelectRoot();
}

void KeepAbove::SelectRoot() const {
  XSelectInput(x_.display(), x_.root(),
               rootMask_ | also_ | (watching_ ? SubstructureNotifyMask : 0));
}

void KeepAbove::SetCompositing(bool compositing) {
  compositing_ = compositing;
  dirty_ = true;
}

// A kept window that X calls unobscured needs nothing; one that is obscured may be covered
// later where it is not covered now, and X says nothing of that. A window just mapped is
// told its state at once.
bool KeepAbove::MustWatchRoot() const {
  if (kept_.empty()) return false;
  if (compositing_) return true;
  return std::any_of(kept_.begin(), kept_.end(), [this](Window w) {
    const auto found = visibility_.find(w);
    return found != visibility_.end() && found->second != VisibilityUnobscured;
  });
}

void KeepAbove::WatchRoot(bool watch) {
  watching_ = watch;
  SelectRoot();
  // What is known of other windows holds only while their events reach us.
  others_.clear();
  dirty_ = dirty_ || watch;
}

void KeepAbove::OurEvent(const XEvent& e) {
  switch (e.type) {
    case VisibilityNotify:
      visibility_[e.xvisibility.window] = e.xvisibility.state;
      if (e.xvisibility.state != VisibilityUnobscured && Kept(e.xvisibility.window)) dirty_ = true;
      break;
    case MapNotify:
      if (Kept(e.xmap.window)) dirty_ = true;
      break;
    case UnmapNotify:
      visibility_.erase(e.xunmap.window);
      break;
    case ConfigureNotify: {
      // Restacked without moving: another client raised or lowered it, or it is the
      // echo of our own raise.
      const XConfigureEvent& c = e.xconfigure;
      const Rect now = Rect::OfSize(c.x, c.y, c.width, c.height);
      auto [at, added] = ourGeometry_.try_emplace(c.window, now);
      const bool restacked = !added && at->second == now;
      at->second = now;
      if (!restacked || !Kept(c.window)) break;
      if (const auto raised = std::find(raised_.begin(), raised_.end(), c.window);
          raised != raised_.end())
        raised_.erase(raised);
      else
        dirty_ = true;
      break;
    }
    default:
      break;
  }
}

void KeepAbove::RootEvent(const XEvent& e) {
  switch (e.type) {
    // Our own windows' events reach us from the windows themselves (OurEvent).
    case MapNotify:
      if (Ours(e.xmap.window)) break;
      if (auto found = others_.find(e.xmap.window); found != others_.end())
        found->second.mapped = true;
      dirty_ = dirty_ || !e.xmap.override_redirect;
      break;
    case UnmapNotify:
      if (auto found = others_.find(e.xunmap.window); found != others_.end())
        found->second.mapped = false;
      break;
    case DestroyNotify:
      others_.erase(e.xdestroywindow.window);
      break;
    case ReparentNotify:
      // Into a frame it is no longer a top-level window; back on the root it is one again.
      others_.erase(e.xreparent.window);
      dirty_ = true;
      break;
    case ConfigureNotify: {
      const XConfigureEvent& c = e.xconfigure;
      if (Ours(c.window) || c.window == x_.root()) break;
      if (auto found = others_.find(c.window); found != others_.end())
        found->second.overrideRedirect = c.override_redirect;
      dirty_ = dirty_ || !c.override_redirect;
      break;
    }
    case CirculateNotify:
      dirty_ = true;
      break;
    default:
      break;
  }
}

bool KeepAbove::Covers(Window w) {
  auto found = others_.find(w);
  if (found == others_.end()) {
    XWindowAttributes a;
    const ForeseenErrors gone(x_.display(), ForeseenErrors::WindowGone);
    if (!XGetWindowAttributes(x_.display(), w, &a)) return false;  // gone meanwhile
    found = others_
                .emplace(w, Info{a.override_redirect != 0, a.c_class == InputOnly,
                                 a.map_state != IsUnmapped})
                .first;
  }
  const Info& i = found->second;
  return i.mapped && !i.overrideRedirect && !i.inputOnly;
}

void KeepAbove::Check() {
  if (const bool watch = MustWatchRoot(); watch != watching_) WatchRoot(watch);
  if (!dirty_) return;
  dirty_ = false;
  if (kept_.empty()) return;
  if (!watching_) others_.clear();  // no events told us of them
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x_.display(), x_.root(), &root, &parent, &children, &count)) return;
  // Children come bottom to top: look above the lowest of the windows we keep.
  unsigned lowest = count;
  for (unsigned i = 0; i < count && lowest == count; ++i)
    if (std::find(kept_.begin(), kept_.end(), children[i]) != kept_.end()) lowest = i;
  bool covered = false;
  for (unsigned i = lowest + 1; i < count && !covered; ++i)
    covered = !Ours(children[i]) && Covers(children[i]);
  std::vector<Window> stack(children, children + count);
  if (children != nullptr) XFree(children);
  if (!covered) return;
  const ForeseenErrors gone(x_.display(), ForeseenErrors::WindowGone);
  for (Window w : kept_) {
    XRaiseWindow(x_.display(), w);
    // A raise of the window already on top restacks nothing and has no echo to wait for:
    // noted as ours, it would hide another client's later restack of it.
    if (stack.back() != w) raised_.push_back(w);
    std::erase(stack, w);
    stack.push_back(w);
  }
}

}  // namespace platform::x11
