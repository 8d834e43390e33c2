// dialset started as its own process with each kind of argument: what it
// prints, how it ends, and that it neither opens a window nor writes a file.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
  QStringList filesLeft;
};

// The offscreen platform would let a window open without a display; the
// probe makes such a window print "first-paint" and end the program, so a
// window shows in the output instead of hanging the test.
Outcome RunDialset(const QStringList& arguments) {
  QTemporaryDir folder;
  EXPECT_TRUE(folder.isValid());
  QProcess process;
  process.setWorkingDirectory(folder.path());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("DIALSET_FIRST_PAINT_PROBE", "1");
  process.setProcessEnvironment(environment);
  process.start(DIALSET_PATH, arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << "dialset did not end";
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
  }
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError()),
          QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)};
}

const QString kUsage = "Usage: dialset [--help | --version]\n";

TEST(DialsetArguments, VersionPrintsNameAndVersion) {
  const Outcome run = RunDialset({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "DialSet 24.2\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.filesLeft, QStringList());
}

TEST(DialsetArguments, HelpPrintsTheUsageAndTheFilesPlace) {
  const Outcome run = RunDialset({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.startsWith(kUsage)) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains("~/DialSet")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains("\"dialset-history.sqlite\"")) << run.out.toStdString();
  EXPECT_FALSE(run.out.contains("first-paint"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.filesLeft, QStringList());
}

TEST(DialsetArguments, AnyOtherArgumentEndsWithTheUsageOnStderr) {
  const QList<QStringList> refused = {
      {"--bogus"}, {"COM3"}, {"-platform", "offscreen"}, {"--version", "extra"}};
  for (const QStringList& arguments : refused) {
    const std::string name = arguments.join(' ').toStdString();
    const Outcome run = RunDialset(arguments);
    EXPECT_EQ(run.exitCode, 2) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_TRUE(run.err.startsWith("dialset: ")) << name << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(kUsage)) << name << ": " << run.err.toStdString();
    EXPECT_EQ(run.filesLeft, QStringList()) << name;
  }
}

// Without an argument the window opens and start-up writes "CommPort": what
// the cases above must not do, seen by the same means.
TEST(DialsetArguments, WithoutArgumentsTheWindowOpensAndWritesCommPort) {
  const Outcome run = RunDialset({});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith("first-paint ")) << run.out.toStdString();
  EXPECT_EQ(run.filesLeft, QStringList({"CommPort"}));
}

}  // namespace
