#include "window/port_hints.h"

#include <QApplication>
#include <QEvent>

#include "window/twips.h"

namespace dialset {

namespace {

// Left of the port list, as high as it and clear of the status line on its right.
constexpr TwipsRect kButtonPlace{5400, 960, 840, 315};

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

PortHints::PortHints(QComboBox& portList, PortFinderSetup setup)
    : QObject(&portList), portList_(portList), setup_(std::move(setup)) {
  button_ = new QPushButton(QStringLiteral("Ports\u2026"), portList.parentWidget());
  button_->setObjectName(QStringLiteral("CmdPorts"));
  PlaceInTwips(*button_, kButtonPlace);
  connect(button_, &QPushButton::clicked, this, &PortHints::OpenFinder);

  // The dialog reads the ports itself while it is shown; what it read updates
  // the hints too, so the system is not scanned twice.
  auto refreshed = setup_.refreshed;
  setup_.refreshed = [this, refreshed](const std::vector<SystemPort>& ports) {
    Show(ports);
    if (refreshed) refreshed(ports);
  };

  settle_.setObjectName(QStringLiteral("TimerPortWatch"));
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, &PortHints::Refresh);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });

  connect(&portList_, &QComboBox::currentIndexChanged, this, &PortHints::DescribeChosenPort);
  connect(&portList_, &QComboBox::editTextChanged, this, &PortHints::DescribeChosenPort);

  // The first scan once the window is painted: the turn of the event loop
  // after its first paint event, so the picture is on the screen by then.
  qApp->installEventFilter(this);
  unpainted_.setSingleShot(true);
  unpainted_.setInterval(kUnpaintedScanMilliseconds);
  connect(&unpainted_, &QTimer::timeout, this, &PortHints::ScanOnceStarted);
  unpainted_.start();
}

bool PortHints::eventFilter(QObject* watched, QEvent* event) {
  // The first paint event of any of the window's widgets; the window is
  // drawn and shown within the same turn of the event loop.
  if (event->type() != QEvent::Paint || firstScanQueued_) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (widget && widget->window() == portList_.window()) {
    firstScanQueued_ = true;
    QTimer::singleShot(0, this, &PortHints::ScanOnceStarted);
  }
  return QObject::eventFilter(watched, event);
}

void PortHints::ScanOnceStarted() {
  if (firstScanDone_) return;
  firstScanQueued_ = true;
  unpainted_.stop();
  qApp->removeEventFilter(this);
  Watch();
  Refresh();
}

void PortHints::Watch() {
  if (setup_.naming == PortNaming::Windows) return;
  for (const std::filesystem::path& folder : {std::filesystem::path("/dev"), setup_.folder}) {
    const QString path = QString::fromStdString(folder.string());
    std::error_code error;
    if (std::filesystem::is_directory(folder, error) && !watcher_.directories().contains(path))
      watcher_.addPath(path);
  }
}

void PortHints::Refresh() {
  // A device command writes "CommPort" as it starts; the scan that change
  // calls for waits until the command has ended, so it never delays an answer.
  if (!assignEnabled_) {
    refreshWaits_ = true;
    return;
  }
  refreshWaits_ = false;
  firstScanDone_ = true;
  if (finder_ && finder_->isVisible())
    finder_->Refresh();  // tells the hints through `refreshed`
  else
    Show(setup_.ports.Ports());
}

void PortHints::Show(const std::vector<SystemPort>& ports) {
  ports_ = ports;
  for (int com = 1; com <= kLastCom && com < portList_.count(); ++com)
    portList_.setItemData(com, Q(RouteText(RouteOf(setup_.folder, com, ports_, setup_.naming))),
                          Qt::ToolTipRole);
  DescribeChosenPort();

  const std::vector<SystemPort> found = AdaptersWithoutCom(setup_.folder, ports_, setup_.naming);
  QFont font = button_->font();
  font.setBold(!found.empty());
  button_->setFont(font);
  if (found.empty()) {
    button_->setToolTip(
        QStringLiteral("The serial ports of this PC, and which COMn leads to each"));
    return;
  }
  QStringList names;
  for (const auto& port : found)
    names << (port.description.empty() ? Q(port.path)
                                       : Q(port.description + " (" + port.path + ")"));
  button_->setToolTip(
      QStringLiteral("Found %1: no COMn leads to it yet. Open the port finder to give it one.")
          .arg(names.join(QStringLiteral(", "))));
}

void PortHints::DescribeChosenPort() {
  const int index = portList_.currentIndex();
  const bool chosen =
      index > 0 && index <= kLastCom && portList_.currentText() == portList_.itemText(index);
  portList_.setToolTip(chosen ? Q(RouteText(RouteOf(setup_.folder, index, ports_, setup_.naming)))
                              : QString());
}

void PortHints::OpenFinder() {
  if (!finder_) {
    finder_ = new PortFinderDialog(setup_, portList_.window());
    finder_->setAttribute(Qt::WA_DeleteOnClose, false);
    finder_->SetAssignEnabled(assignEnabled_);
  }
  finder_->show();
  finder_->raise();
  finder_->activateWindow();
}

void PortHints::SetAssignEnabled(bool enabled) {
  assignEnabled_ = enabled;
  if (finder_) finder_->SetAssignEnabled(enabled);
  if (enabled && refreshWaits_) settle_.start();
}

}  // namespace dialset
