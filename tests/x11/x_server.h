// A private Xvfb for a test: started with -displayfd, so it picks a free display number
// itself, and stopped by its process id.
#pragma once

#include <X11/Xlib.h>

#include <string>

class XServer {
 public:
  XServer();  // starts it and connects; Display() is null when it could not start
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  ::Display* Display() const { return display_; }
  const std::string& Name() const { return name_; }

 private:
  int pid_ = -1;
  std::string name_;
  ::Display* display_ = nullptr;
};
