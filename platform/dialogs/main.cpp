// guideline-dialogs: the line's context menu and prompts as real Qt widgets, in a process of
// their own so that Qt never loads into the line's. It answers the requests of
// dialog_protocol.h on stdin/stdout one after another and stays parked in between, blocked
// in a read, until its input ends or its parent dies.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>

#include "platform/dialogs/dialog_protocol.h"
#include "platform/dialogs/dialogs.h"

namespace {

bool FillFrom(int fd, std::string& buffer) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      buffer.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0 || errno != EINTR) return false;
  }
}

// A request's first line after its name: `numbers` numbers (windows, times, coordinates) and
// then a count; nothing if its words are not that.
struct Header {
  std::vector<long long> numbers;
  std::size_t count = 0;
};
std::optional<Header> ParseHeader(const std::vector<std::string_view>& words, std::size_t numbers) {
  if (words.size() != numbers + 2) return std::nullopt;
  Header header;
  header.numbers.reserve(numbers);
  for (std::size_t i = 1; i <= numbers; ++i) {
    const std::optional<long long> n = dialogs::ParseNumber(words[i]);
    if (!n) return std::nullopt;
    header.numbers.push_back(*n);
  }
  const std::optional<std::size_t> count = dialogs::ParseCount(words.back());
  if (!count) return std::nullopt;
  header.count = *count;
  return header;
}

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <typename R>
std::optional<std::string> Answer(R& in, const std::string& request) {
  const std::vector<std::string_view> words = dialogs::Words(request);
  if (words[0] == "menu") {
    const auto header = ParseHeader(words, 4);  // transientFor userTime x y, then the count
    if (!header || header->count > 10000) return std::nullopt;
    std::vector<dialogs::Entry> entries;
    for (std::size_t i = 0; i < header->count; ++i) {
      const auto entry = in.MenuEntry();
      if (!entry) return std::nullopt;
      // ShowMenu takes a depth deeper than the submenus open as the deepest one.
      const int depth = static_cast<int>(std::min<std::size_t>(entry->first, 10000));
      entries.push_back({Utf8(entry->second), depth});
    }
    const std::vector<long long>& n = header->numbers;
    const int chosen = dialogs::ShowMenu(entries, static_cast<int>(n[2]), static_cast<int>(n[3]));
    return chosen < 0 ? std::string("none\n") : "chosen " + std::to_string(chosen) + "\n";
  }
  if (words[0] == "prompt") {
    const auto header = ParseHeader(words, 2);  // transientFor userTime, then maxLength
    std::optional<std::string> caption, prompt, value;
    if (!header || !(caption = in.String()) || !(prompt = in.String()) || !(value = in.String()))
      return std::nullopt;
    const dialogs::Owner owner{static_cast<unsigned long>(header->numbers[0]),
                               static_cast<unsigned long>(header->numbers[1])};
    const int maxLength = static_cast<int>(header->count);  // below 10^9: a count's cap
    const std::optional<QString> text =
        dialogs::ShowPrompt(Utf8(*caption), Utf8(*prompt), Utf8(*value), maxLength, owner);
    if (!text) return std::string("cancelled\n");
    std::string answer = "text\n";
    dialogs::AppendString(answer, text->toStdString());
    return answer;
  }
  return std::nullopt;
}

// Qt's xcb platform, no scaling (coordinates are the line's device pixels), and silence: the
// line reports what goes wrong, so nothing of ours or of a library reaches its terminal.
void PrepareProcess() {
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qputenv("QT_SCALE_FACTOR", "1");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  qunsetenv("QT_USE_PHYSICAL_DPI");
  // Qt looks for its runtime directory at start-up and, with XDG_RUNTIME_DIR unset, makes
  // $TMPDIR/runtime-$USER; under a TMPDIR where nothing can be made it finds none and
  // makes nothing. Without a session bus libdbus would start one (dbus-launch, files in
  // $HOME) for the accessibility bridge: "disabled:" makes that connection fail at once.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("TMPDIR", "/dev/null");
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main() {
  // Gone with the line, even if it is killed; if it is gone already, so are we.
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) return 0;

  // Answers go to a descriptor of their own: whatever writes to stdout meanwhile cannot
  // corrupt them.
  const int answers = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (answers < 0) return 2;
  PrepareProcess();
  dup2(STDERR_FILENO, STDOUT_FILENO);

  static int qtArgc = 1;
  static char qtName[] = "guideline";
  static char* qtArgv[] = {qtName, nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setQuitOnLastWindowClosed(false);
  dialogs::PrepareMenu();

  dialogs::Reader in([](std::string& buffer) { return FillFrom(STDIN_FILENO, buffer); });
  for (;;) {
    const std::optional<std::string> request = in.Line();  // parked here between dialogs
    if (!request) return 0;
    QApplication::processEvents();  // what X said while we were parked (screens, settings)
    // The line closing its end while a dialog is open ends us too. Bytes that come
    // meanwhile are a request sent before this one was answered: kept, it is answered next.
    QSocketNotifier hangUp(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&hangUp, &QSocketNotifier::activated, [&in] {
      if (!in.Take()) _exit(0);
    });
    const std::optional<std::string> answer = Answer(in, *request);
    if (!answer) return 3;  // not our protocol
    const auto write = [answers](const char* data, std::size_t size) {
      return ::write(answers, data, size);
    };
    if (!dialogs::WriteAll(*answer, write)) return 0;
  }
}
