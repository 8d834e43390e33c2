#include "link/port_assignment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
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

// A new link to `target` under a fresh name beside COMn.
std::error_code MakeFreshLink(const fs::path& entry, const std::string& target, fs::path& fresh) {
  std::mt19937_64 random(std::random_device{}());
  for (int attempt = 0; attempt < 16; ++attempt) {
    fresh = entry.parent_path() /
            ("." + entry.filename().string() + ".new" + std::to_string(random() % 1000000));
    if (::symlink(target.c_str(), fresh.c_str()) == 0) return {};
    if (errno != EEXIST) return {errno, std::generic_category()};
  }
  return std::make_error_code(std::errc::file_exists);
}

std::error_code Errno() {
  return {errno, std::generic_category()};
}

// What became of a step that puts the new link at COMn.
struct LinkOutcome {
  std::error_code error;
  bool fileInTheWay = false;  // something not a link took the name meanwhile
  std::string note;           // where that is now, when it could not be put back
};

// Puts the fresh link at COMn where nothing is: never over an entry that
// appeared meanwhile.
LinkOutcome PutWhereNothingIs(const fs::path& fresh, const fs::path& entry) {
  LinkOutcome outcome;
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, entry.c_str(), RENAME_NOREPLACE) == 0)
    return outcome;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without that rename: a second name for the link itself,
    // which link() never gives over an existing entry.
    if (::linkat(AT_FDCWD, fresh.c_str(), AT_FDCWD, entry.c_str(), 0) == 0) {
      ::unlink(fresh.c_str());
      return outcome;
    }
  }
  outcome.error = Errno();
  ::unlink(fresh.c_str());
  struct stat there {};
  outcome.fileInTheWay = outcome.error == std::errc::file_exists &&
                         ::lstat(entry.c_str(), &there) == 0 && !S_ISLNK(there.st_mode);
  return outcome;
}

// Swaps the fresh link with the link at COMn in one step, then looks at what
// came out: a link is removed; anything else took the name since the look
// and is swapped back, untouched.
LinkOutcome SwapForTheLink(const fs::path& fresh, const fs::path& entry) {
  LinkOutcome outcome;
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, entry.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == ENOENT) return PutWhereNothingIs(fresh, entry);  // gone meanwhile
    outcome.error = Errno();
    ::unlink(fresh.c_str());
    return outcome;
  }
  struct stat old {};
  if (::lstat(fresh.c_str(), &old) == 0 && S_ISLNK(old.st_mode)) {
    ::unlink(fresh.c_str());
    return outcome;
  }
  outcome.fileInTheWay = true;
  outcome.error = std::make_error_code(std::errc::file_exists);
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, entry.c_str(), RENAME_EXCHANGE) == 0)
    ::unlink(fresh.c_str());  // the new link, back under its fresh name
  else {
    // The file stays under the fresh name rather than be lost.
    outcome.error = Errno();
    outcome.note =
        " The file that stood at " + entry.filename().string() + " is now " + fresh.string() + ".";
  }
  return outcome;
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
                      PortNaming naming, const std::function<void()>& beforeLinkIsPut) {
  const LinkPlan plan = PlanPortLink(workingFolder, com, port, naming);
  const std::string name = ComName(com);
  const std::string done =
      name + " now leads to " + plan.target + " and is chosen in the port list.";
  const Assignment refused{false, com,
                           name +
                               " in the working folder is a file, not a link: DialSet never "
                               "replaces it. Move it away, or choose another COMn."};
  switch (plan.step) {
    case LinkStep::SelectOnly:
      return SelectOnWindows(port);
    case LinkStep::Refuse:
      return refused;
    case LinkStep::Keep:
      return {true, com, done};
    case LinkStep::Create:
    case LinkStep::Replace:
      break;
  }
  if (plan.step == LinkStep::Replace &&
      !confirm(name + " leads to " + plan.oldTarget + " now.\nMake it lead to " + plan.target +
               " instead?"))
    return {false, com, name + " is left as it was: it leads to " + plan.oldTarget + "."};

  fs::path fresh;
  if (const std::error_code error = MakeFreshLink(plan.entry, plan.target, fresh))
    return {false, com, "Could not make the link " + name + ": " + error.message() + "."};
  if (beforeLinkIsPut) beforeLinkIsPut();
  const LinkOutcome outcome = plan.step == LinkStep::Create ? PutWhereNothingIs(fresh, plan.entry)
                                                            : SwapForTheLink(fresh, plan.entry);
  if (outcome.fileInTheWay && outcome.error == std::errc::file_exists) return refused;
  if (outcome.error)
    return {
        false, com,
        "Could not make the link " + name + ": " + outcome.error.message() + "." + outcome.note};
  return {true, com, done};
}

}  // namespace dialset
