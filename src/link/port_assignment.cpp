#include "link/port_assignment.h"

#include <algorithm>
#include <system_error>

namespace dialset {

namespace fs = std::filesystem;

namespace {

// The number of a Windows port named COM1 to COM24, or 0.
int ListedNumberOf(const std::string& name) {
  for (int com = 1; com <= kLastCom; ++com)
    if (name == ComName(com)) return com;
  return 0;
}

Assignment SelectOnWindows(const SystemPort& port) {
  const int own = ListedNumberOf(port.path);
  if (own == 0)
    return {false, 0,
            "On Windows the port is " + port.path +
                " itself, which the port list (COM1 to COM24) does not offer. Give it a number "
                "from 1 to 24 in the system's device settings."};
  return {true, own,
          "On Windows the port is " + port.path + " itself: nothing is linked. " + port.path +
              " is chosen in the port list."};
}

// Makes the link under a temporary name beside COMn and renames it over COMn,
// which replaces the old link itself, never what it leads to.
std::error_code ReplaceLink(const LinkPlan& plan) {
  const fs::path fresh = plan.entry.parent_path() / ("." + plan.entry.filename().string() + ".new");
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(fresh, error))) fs::remove(fresh, error);
  fs::create_symlink(plan.target, fresh, error);
  if (error) return error;
  if (!fs::is_symlink(fs::symlink_status(plan.entry, error))) {
    // Something else took the name since the question was asked.
    std::error_code ignored;
    fs::remove(fresh, ignored);
    return std::make_error_code(std::errc::file_exists);
  }
  fs::rename(fresh, plan.entry, error);
  if (error) {
    std::error_code ignored;
    fs::remove(fresh, ignored);
  }
  return error;
}

}  // namespace

int SuggestedCom(const fs::path& workingFolder, const SystemPort& port,
                 const std::vector<SystemPort>& ports, PortNaming naming) {
  if (const std::vector<int> reaching = ComsReaching(workingFolder, port, ports, naming);
      !reaching.empty())
    return reaching.front();
  if (naming == PortNaming::Windows) return std::max(ListedNumberOf(port.path), 1);
  int withoutEntry = 0;
  for (int com = 1; com <= kLastCom; ++com) {
    const PortRoute route = RouteOf(workingFolder, com, ports, naming);
    if (route.entry != ComEntry::None) continue;
    if (!route.present) return com;
    if (withoutEntry == 0) withoutEntry = com;
  }
  return std::max(withoutEntry, 1);
}

LinkPlan PlanPortLink(const fs::path& workingFolder, int com, const SystemPort& port,
                      PortNaming naming) {
  LinkPlan plan;
  plan.com = com;
  plan.entry = workingFolder / ComName(com);
  plan.target = port.LinkTarget();
  if (naming == PortNaming::Windows) {
    plan.step = LinkStep::SelectOnly;
    return plan;
  }
  std::error_code error;
  const fs::file_status status = fs::symlink_status(plan.entry, error);
  if (status.type() == fs::file_type::not_found) {
    plan.step = LinkStep::Create;
  } else if (fs::is_symlink(status)) {
    plan.oldTarget = fs::read_symlink(plan.entry, error).string();
    plan.step = plan.oldTarget == plan.target ? LinkStep::Keep : LinkStep::Replace;
  } else {
    plan.step = LinkStep::Refuse;
  }
  return plan;
}

Assignment AssignPort(const fs::path& workingFolder, int com, const SystemPort& port,
                      const std::function<bool(const std::string& question)>& confirm,
                      PortNaming naming) {
  const LinkPlan plan = PlanPortLink(workingFolder, com, port, naming);
  const std::string name = ComName(com);
  const std::string done =
      name + " now leads to " + plan.target + " and is chosen in the port list.";
  std::error_code error;
  switch (plan.step) {
    case LinkStep::SelectOnly:
      return SelectOnWindows(port);
    case LinkStep::Refuse:
      return {false, com,
              name +
                  " in the working folder is a file, not a link: DialSet never replaces it. "
                  "Move it away, or choose another COMn."};
    case LinkStep::Keep:
      return {true, com, done};
    case LinkStep::Create:
      fs::create_symlink(plan.target, plan.entry, error);
      break;
    case LinkStep::Replace:
      if (!confirm(name + " leads to " + plan.oldTarget + " now.\nMake it lead to " + plan.target +
                   " instead?"))
        return {false, com, name + " is left as it was: it leads to " + plan.oldTarget + "."};
      error = ReplaceLink(plan);
      break;
  }
  if (error) return {false, com, "Could not make the link " + name + ": " + error.message() + "."};
  return {true, com, done};
}

}  // namespace dialset
