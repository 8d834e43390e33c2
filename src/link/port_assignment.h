#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "link/port_list.h"
#include "link/port_naming.h"

namespace dialset {

// What giving a port the name COMn takes.
enum class LinkStep {
  Create,      // nothing is called COMn yet: make the link
  Replace,     // COMn is a link elsewhere: replace it, only after the user agrees
  Keep,        // COMn already leads there
  Refuse,      // COMn is not a link but the user's own file: never replaced
  SelectOnly,  // Windows: COMn is the port itself; nothing is linked
};

struct LinkPlan {
  LinkStep step = LinkStep::Create;
  int com = 0;
  std::filesystem::path entry;  // COMn in the working folder
  std::string target;           // what COMn is to lead to
  std::string oldTarget;        // what it leads to now
};

LinkPlan PlanPortLink(const std::filesystem::path& workingFolder, int com, const SystemPort& port,
                      PortNaming naming = kSystemNaming);

// What came of it: whether COMn now reaches the port (the port list then
// chooses it) and a line for the user.
struct Assignment {
  bool done = false;
  int com = 0;
  std::string text;
};

// Gives `port` the name COMn: links COMn in the working folder to the port's
// stable name, asking `confirm` (a Yes/No question) before an existing link
// is replaced. The new link is swapped with the old one in one step, so COMn
// is never missing in between, and what was swapped out is checked: a file
// that took the name since the look is swapped back, untouched. Where
// nothing was, the link is put only while nothing is. A file that is not a
// link is left alone. On Windows nothing is linked: the port is chosen by
// its own name. `beforeLinkIsPut` runs between the look and the swap (for
// tests, which place a file there).
Assignment AssignPort(const std::filesystem::path& workingFolder, int com, const SystemPort& port,
                      const std::function<bool(const std::string& question)>& confirm,
                      PortNaming naming = kSystemNaming,
                      const std::function<void()>& beforeLinkIsPut = {});

// The COMn to offer for `port`: one that reaches it already; on Windows its
// own number; else the first COMn that is free (no entry in the working
// folder, nothing at /dev/ttyS(n-1)); else the first without an entry.
int SuggestedCom(const std::filesystem::path& workingFolder, const SystemPort& port,
                 const std::vector<SystemPort>& ports, PortNaming naming = kSystemNaming);

}  // namespace dialset
