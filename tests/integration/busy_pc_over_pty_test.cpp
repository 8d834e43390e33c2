// READ and STORE over a real pseudo-terminal to dialsim at 9600 baud while
// this process (DialSet's commands, link and host) is stopped with SIGSTOP
// for a while, as a loaded laptop stops it: nothing the unit sent meanwhile
// may be lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "device_model.h"
#include "device_state_file.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "pty_support.h"
#include "support/recorded_command.h"
#include "support/dialsim_process.h"
#include "support/recording_screen.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// The state letter of a process from /proc ('T' when stopped), read with
// plain system calls only: it runs in a child forked from this process.
char ProcessState(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return '?';
  char text[256];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return '?';
  text[n] = '\0';
  const char* end = strrchr(text, ')');  // the name may hold blanks
  return end && end[1] == ' ' ? end[2] : '?';
}

// Stops this whole process with SIGSTOP; a child continues it once it has
// seen it stopped and the time has passed, so the stop never races ahead
// of the continue.
void StopThisProcessFor(std::chrono::milliseconds stop) {
  const pid_t self = getpid();
  const pid_t child = fork();
  if (child == 0) {
    while (ProcessState(self) != 'T') usleep(200);
    usleep(static_cast<useconds_t>(stop.count() * 1000));
    kill(self, SIGCONT);
    _exit(0);
  }
  if (child < 0) return;
  raise(SIGSTOP);
  waitpid(child, nullptr, 0);
}

// The real link, with a moment at which the process stops: a test decides
// from what was sent or taken.
class StoppingLink : public SerialLink {
 public:
  explicit StoppingLink(const fs::path& folder) : inner_(folder) {}
  std::function<void(std::string_view sent)> afterSend;
  std::function<void(const std::string& taken)> afterTake;

  OpenResult Open(int port) override { return inner_.Open(port); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Send(std::string_view bytes) override {
    inner_.Send(bytes);
    if (afterSend) afterSend(bytes);
  }
  int ReceivedCount() override { return inner_.ReceivedCount(); }
  void DiscardInput() override { inner_.DiscardInput(); }
  std::string TakeInput() override {
    std::string taken = inner_.TakeInput();
    if (afterTake && !taken.empty()) afterTake(taken);
    return taken;
  }

 private:
  QtSerialLink inner_;
};

sim::DeviceRecords KnownRecords() {
  ParameterList list;
  UnitConfiguration unit = GreenAreaDefaults({2019, 3, 4});
  unit.Source(CallSource::CallButt).PhNr1 = "0044123456";
  unit.FacilityName = "St.Anne";
  unit.RoomNr = "214";
  PackParameterList(unit, list);
  sim::DeviceRecords records;
  for (int n = 1; n <= kRecordCount; ++n) records[n - 1] = list[n];
  return records;
}

class BusyPcOverPtyTest : public PtyTest {
 protected:
  BusyPcOverPtyTest() : PtyTest("dialset_busy") {}

  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(sim::SaveDeviceRecords(folder_ / "device.state", KnownRecords()));
    link_ = std::make_unique<StoppingLink>(folder_);
    screen_.portListIndex = 1;
  }

  void TearDown() override {
    link_.reset();
    PtyTest::TearDown();
  }

  RecordedContext Context() {
    RecordedContext c{{screen_, *link_, host_, state_, folder_}, &screen_};
    c.events.Subscribe(screen_);
    return c;
  }

  UnitConfiguration YellowOfKnownRecords() const {
    ParameterList list;
    const auto records = KnownRecords();
    for (int n = 1; n <= kRecordCount; ++n) list[n] = records[n - 1];
    return UnpackToYellowArea(list);
  }

  std::unique_ptr<StoppingLink> link_;
  DeviceState state_;
};

TEST_F(BusyPcOverPtyTest, AReadStoppedDuringItsUploadOrItsVersionAnswerIsComplete) {
  StartDialsim({"--baud-pace"});
  std::mt19937 random(std::random_device{}());
  struct Case {
    const char* name;
    bool acrossVersion;  // else during the upload, at a random record
    int milliseconds;
  } cases[] = {
      {"during the upload, 100 ms", false, 100},
      {"during the upload, 300 ms", false, 300},
      {"across the version record and its end marker, 100 ms", true, 100},
  };
  for (const auto& k : cases) {
    const int record = std::uniform_int_distribution<int>(1, 23)(random);
    SCOPED_TRACE(testing::Message() << k.name << (k.acrossVersion ? "" : ", at record ")
                                    << (k.acrossVersion ? "" : std::to_string(record)));
    screen_ = RecordingScreen();
    screen_.portListIndex = 1;
    bool uploading = false;
    size_t takenInUpload = 0;
    bool stopped = false;
    link_->afterSend = [&](std::string_view sent) {
      if (sent == ">") uploading = true;
      if (sent == "^" && k.acrossVersion && !stopped) {
        stopped = true;
        StopThisProcessFor(std::chrono::milliseconds(k.milliseconds));
      }
    };
    link_->afterTake = [&](const std::string& taken) {
      if (!uploading || k.acrossVersion || stopped) return;
      takenInUpload += taken.size();
      if (takenInUpload >= size_t(record * kRecordLength)) {
        stopped = true;
        StopThisProcessFor(std::chrono::milliseconds(k.milliseconds));
      }
    };
    RecordedContext c = Context();

    ReadFromDevice(c);

    EXPECT_TRUE(stopped);
    EXPECT_TRUE(screen_.Messages().empty()) << ::testing::PrintToString(screen_.Messages());
    EXPECT_EQ(screen_.yellow, YellowOfKnownRecords());
    EXPECT_EQ(screen_.deviceSoftVersion, "Version 24.2");
    EXPECT_FALSE(link_->IsOpen());
  }
}

TEST_F(BusyPcOverPtyTest, AStoreStoppedRightAfterSendingARecordVerifies) {
  StartDialsim({"--baud-pace"});
  screen_.green.FacilityName = "Stopped";
  screen_.green.RoomNr = "999";
  int recordsSent = 0;
  bool stopped = false;
  link_->afterSend = [&](std::string_view sent) {
    if (sent.size() == size_t(kRecordLength) && ++recordsSent == 9) {
      stopped = true;
      StopThisProcessFor(std::chrono::milliseconds(100));
    }
  };
  RecordedContext c = Context();

  StoreIntoDevice(c);

  EXPECT_TRUE(stopped);
  EXPECT_EQ(screen_.Messages(),
            (std::vector<std::string>{
                "ask:Store into Device|  STORE in DEVICE !  Device Soft Version Is Correct !  ",
                "message:Verify|  VERIFY SUCEEDED !  "}));
  EXPECT_EQ(screen_.yellow.FacilityName, "Stopped");
  EXPECT_FALSE(link_->IsOpen());
}

// A unit that takes 5, 30 or 90 ms to answer "?", met at many phases of the
// 100 ms tick: every READ is complete and the version box shows the unit's
// text, never a stray "!" in front of it.
TEST_F(BusyPcOverPtyTest, AUnitSlowToAnswerThePollReadsCompletelyAtEveryPhaseOfTheTick) {
  for (int answer : {5, 30, 90}) {
    dialsim_ = std::make_unique<DialsimProcess>(DIALSIM_PATH, folder_);
    StartDialsim({"--answer", QString::number(answer), "--gap", "5"});
    for (int run = 0; run < 20; ++run) {
      SCOPED_TRACE(testing::Message() << "answer " << answer << " ms, run " << run);
      screen_ = RecordingScreen();
      screen_.portListIndex = 1;
      // Start the read a different while after a tick each time, the tick
      // already raised, as the window's timer leaves it.
      bool ticked = false;
      const auto tickConnection =
          QObject::connect(&ticker_, &QTimer::timeout, [&ticked] { ticked = true; });
      while (!ticked) host_.LetEventsRun();
      QObject::disconnect(tickConnection);
      std::this_thread::sleep_for(std::chrono::milliseconds(run * 5 % 100));
      host_.SetPollTick();
      RecordedContext c = Context();

      ReadFromDevice(c);

      EXPECT_TRUE(screen_.Messages().empty()) << ::testing::PrintToString(screen_.Messages());
      EXPECT_EQ(screen_.deviceSoftVersion, "Version 24.2");
      EXPECT_EQ(screen_.yellow, YellowOfKnownRecords());
    }
  }
}

}  // namespace
}  // namespace dialset::test
