#include <gtest/gtest.h>

#include "cli/device_session.h"
#include "history/event_words.h"

namespace dialset {
namespace {

struct OutcomeCase {
  DeviceOutcome outcome;
  const char* console;  // the batch line's verdict
  const char* history;  // the word the history file keeps
};

// One wording of an outcome: the console's verdict and the history's word
// tell the same outcome in the same words, where the history has a word of
// its own for it (any other failure it keeps as "failed" with its message).
TEST(OutcomeWordsTest, TheConsoleAndTheHistoryTellAnOutcomeInTheSameWords) {
  const OutcomeCase cases[] = {
      {DeviceOutcome::Done, "verified", "verified"},
      {DeviceOutcome::VerifyFailed, "FAILED: verify failed", "verify failed"},
      {DeviceOutcome::Declined, "FAILED: answered No", "answered No"},
      {DeviceOutcome::NoPortChosen, "FAILED: no port chosen", "failed"},
      {DeviceOutcome::PortNotOpened, "FAILED: the port could not be opened", "failed"},
      {DeviceOutcome::LinkFailure, "FAILED: time-out or protocol failure", "failed"},
      {DeviceOutcome::OtherVersion, "FAILED: another version", "failed"},
      {DeviceOutcome::NotValid, "FAILED: not valid", "failed"},
  };
  for (const OutcomeCase& c : cases) {
    EXPECT_EQ(VerdictOf(c.outcome), c.console) << c.console;
    EXPECT_EQ(OutcomeWord(EventOutcomeOf(c.outcome)), c.history) << c.console;
    if (std::string(c.history) != "failed") {
      EXPECT_EQ(OutcomeWords(c.outcome), c.history) << c.console;
    }
  }
}

}  // namespace
}  // namespace dialset
