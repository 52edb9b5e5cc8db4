// The client end of guideline-dialogs: finds and starts the helper, keeps it parked between
// uses until the caller ends it, and waits for its answers while the caller's X connection
// is served.
#include "platform/x11/dialog_process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/dialogs/dialog_protocol.h"

namespace platform::x11 {

namespace {

constexpr const char* HelperName = "guideline-dialogs";

// The parked helper: its process and our end of the socket that is its stdin and stdout.
struct Helper {
  pid_t pid = -1;
  int fd = -1;
};
Helper helper;

// A call is waiting for the helper's answer. The caller's events are served meanwhile, so a
// second right click can call in again: that call is refused at once, with no second request
// on the socket and no second wait.
bool waiting = false;

// Beside the running program (the build tree), else in the installed libexec directory.
std::string HelperPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return HelperName;
  std::string dir(self, static_cast<std::size_t>(n));
  dir.erase(dir.rfind('/') + 1);
  std::string beside = dir + HelperName;
  if (access(beside.c_str(), X_OK) == 0) return beside;
  return dir + "../libexec/guideline/" + HelperName;
}

void Stop() {
  if (helper.pid > 0) {
    kill(helper.pid, SIGKILL);
    while (waitpid(helper.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (helper.fd >= 0) close(helper.fd);
  helper = {};
}

bool Start() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const std::string path = HelperPath();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (error != 0) {
    close(ends[0]);
    // A broken installation: say it once, then the menus and prompts simply do nothing.
    static bool said = false;
    if (!said)
      std::fprintf(stderr, "guideline: cannot start %s: %s\n", path.c_str(), std::strerror(error));
    said = true;
    return false;
  }
  helper = {pid, ends[0]};
  return true;
}

bool Send(std::string_view data) {
  return dialogs::WriteAll(data, [](const char* bytes, std::size_t size) {
    return send(helper.fd, bytes, size, MSG_NOSIGNAL);
  });
}

// Waits for the next bytes on `fd`, the socket of the helper that has the request, serving
// the caller's X connection meanwhile; false at the helper's end or when the caller gives up.
// The helper's bytes go first: when the answer and X events wait together, the events came
// after the dialog had closed (a right click at once after Escape, on a busy machine), and
// served before the answer they would find this call still open and be refused.
bool Receive(int fd, std::string& buffer, const DialogContext& context) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {context.watchFd, POLLIN, 0}};
    const nfds_t count = context.watchFd >= 0 ? 2 : 1;
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[0].revents != 0) {
      char chunk[4096];
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (count == 2 && fds[1].revents != 0) {
      if (!context.onWatchFdReadable || !context.onWatchFdReadable()) return false;
    }
  }
}

// A parked helper that has ended (its X connection lost) is reaped and forgotten.
void ReapEnded() {
  if (helper.pid > 0 && waitpid(helper.pid, nullptr, WNOHANG) == helper.pid) {
    helper.pid = -1;
    Stop();
  }
}

// Sends one request and reads its answer with `read`; nothing (and no helper left) when the
// helper could not be started, died or was given up; nothing at once while another call waits.
template <typename Answer, typename Read>
std::optional<Answer> Exchange(const std::string& request, const DialogContext& context,
                               Read read) {
  if (waiting) return std::nullopt;
  waiting = true;
  struct Done {
    ~Done() { waiting = false; }
  } done;
  ReapEnded();
  if (helper.pid < 0 && !Start()) return std::nullopt;
  if (!Send(request)) {
    Stop();
    if (!Start() || !Send(request)) {
      Stop();
      return std::nullopt;
    }
  }
  dialogs::Reader in(
      [&, fd = helper.fd](std::string& buffer) { return Receive(fd, buffer, context); });
  std::optional<Answer> answer = read(in);
  if (!answer) Stop();
  return answer;
}

}  // namespace

void PrepareDialogProcess() {
  if (waiting) return;  // the helper is busy with a dialog already
  ReapEnded();
  if (helper.pid < 0) Start();
}

void EndDialogProcess() {
  if (!waiting) Stop();
}

int PopupMenuProcess(const std::vector<MenuEntry>& entries, int x, int y,
                     const DialogContext& context) {
  std::string request = "menu " + std::to_string(context.transientFor) + " " +
                        std::to_string(context.userTime) + " " + std::to_string(x) + " " +
                        std::to_string(y) + " " + std::to_string(entries.size()) + "\n";
  for (const MenuEntry& entry : entries)
    dialogs::AppendMenuEntry(request, static_cast<std::size_t>(entry.depth), entry.caption);
  const std::optional<int> chosen =
      Exchange<int>(request, context, [&](auto& in) -> std::optional<int> {
        const std::optional<std::string> line = in.Line();
        if (line == "none") return -1;
        if (!line || line->rfind("chosen ", 0) != 0) return std::nullopt;
        const std::optional<std::size_t> index = dialogs::ParseCount(line->substr(7));
        if (!index || *index >= entries.size()) return std::nullopt;
        return static_cast<int>(*index);
      });
  return chosen.value_or(-1);
}

std::optional<std::string> InputQueryProcess(std::string_view caption, std::string_view prompt,
                                             std::string_view value, std::size_t maxLength,
                                             const DialogContext& context) {
  std::string request = "prompt " + std::to_string(context.transientFor) + " " +
                        std::to_string(context.userTime) + " " + std::to_string(maxLength) + "\n";
  dialogs::AppendString(request, caption);
  dialogs::AppendString(request, prompt);
  dialogs::AppendString(request, value);
  // The outer optional: an answer came; the inner one: the text, or cancelled.
  const std::optional<std::optional<std::string>> answer = Exchange<std::optional<std::string>>(
      request, context, [](auto& in) -> std::optional<std::optional<std::string>> {
        const std::optional<std::string> line = in.Line();
        if (line == "cancelled") return std::optional<std::string>();
        if (line != "text") return std::nullopt;
        std::optional<std::string> text = in.String();
        if (!text) return std::nullopt;
        return text;
      });
  return answer.value_or(std::nullopt);
}

}  // namespace platform::x11
