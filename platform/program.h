// Where a backend's native entry point (main, wWinMain) hands over to the program, in
// the manner of SDL_main: the entry sets up its window system and its Backend, then
// calls ProgramMain, which the program (ui/) defines. So no file of the platform layer
// includes the layers above it.
#pragma once

#include <string>
#include <vector>

namespace platform {

class Backend;

// The command line as the system hands it to the process.
struct CommandLine {
  // The system has split it (argv): the arguments after the program path.
  static CommandLine Split(std::vector<std::string> arguments) {
    return {std::move(arguments), {}, false};
  }
  // The system hands it over whole (Windows), UTF-8, program path included: the
  // program splits it by its own rules.
  static CommandLine Whole(std::string text) { return {{}, std::move(text), true}; }

  std::vector<std::string> arguments;
  std::string whole;
  bool isWhole = false;
};

// Defined by the program: attaches `backend`, runs the program to its end, detaches,
// and returns the process's exit status.
int ProgramMain(Backend& backend, CommandLine commandLine);

}  // namespace platform
