#include "window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <algorithm>
#include <exception>

#include "link/port_file.h"
#include "link/system_port_list.h"
#include "model/colours.h"
#include "model/defaults.h"
#include "model/field_comparisons.h"
#include "model/versions.h"
#include "window/area_commands.h"
#include "window/message_box.h"
#include "window/qt_colours.h"
#include "window/toggle_cycles.h"
#include "window/twips.h"

namespace dialset {

namespace {

constexpr std::string_view kWrongEntry = "  Wrong Entry!  ";
constexpr std::string_view kKeyPressTitle = " KeyPress ";
constexpr int kTickMilliseconds = 100;
constexpr int kPortListItems = 25;  // "COM Select", COM1 .. COM24

// Texts travel as single bytes, one a character, as the device and the files
// have them.
QString ToQ(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
std::string FromQ(const QString& text) {
  return text.toLatin1().toStdString();
}

int Index(FieldId id) {
  return static_cast<int>(id);
}

// A start-up step that fails is passed over; the next one still runs.
template <typename Step>
void RunStartUpStep(Step step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

MainWindow::MainWindow(WindowDeps deps, WindowCommands commands, QWidget* parent)
    : QMainWindow(parent), deps_(std::move(deps)), commands_(std::move(commands)) {
  // No maximise button and no close box: EXIT is the way out.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
  setWindowTitle(QStringLiteral("DialSet   Version ") +
                 QString::fromLatin1(kProgramVersion.data(), kProgramVersion.size()));
  QFont small = font();
  small.setPointSize(8);
  setFont(small);

  auto* area = new WorkArea;
  auto* scroller = new QScrollArea;
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidget(area);
  scroller->setWidgetResizable(true);
  SetBackColour(*scroller, colour::SilverGrey);
  setCentralWidget(scroller);
  area->StartAtZoomFor(deps_.shownSize, kWorkAreaWidth, kWorkAreaHeight);
  controls_ = BuildControls(*area);
  StartPortHints();
  area->Fit(kWorkAreaWidth, kWorkAreaHeight);

  ConnectControls();
  OrderTabStops();
  StartUp();
}

MainWindow::~MainWindow() {
  // Qt deletes the controls after this window's members: from here on no
  // change of a control may reach the values it would write into.
  for (const auto* controls : {&controls_.green, &controls_.yellow})
    for (QWidget* control : *controls) control->disconnect(this);
}

void MainWindow::StartUp() {
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer1"));
  // Ticks a steady 100 ms apart, not merely within 5 % of it, so each one
  // finds the last poll a whole interval old and sends the next at once.
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &MainWindow::Tick);
  timer_->start(kTickMilliseconds);

  homes_ = {controls_.yellowHand->LeftTwips(), controls_.greenHand->LeftTwips()};
  indicators_.yellowHandLeft = homes_.yellow;
  indicators_.greenHandLeft = homes_.green;
  deps_.device.AnswerTimeout = 5.0;
  RunStartUpStep([this] { PresetPortList(); });
  RunStartUpStep([this] {
    const CalendarDate today = Today();
    WriteArea(Area::Green, GreenAreaDefaults(today));
    SetGreenDate(today);
  });
  FillArea(Area::Yellow, EmptyYellowArea());
  SetDeviceSoftVersion("");
  SetStatus("");
}

void MainWindow::PresetPortList() {
  int port = 0;
  if (const auto stored = ReadPortFile(deps_.folder))
    port = *stored;
  else
    WritePortFile(deps_.folder, 0);  // nothing to tell if this fails: the next run tries again

  QComboBox& list = *controls_.portList;
  if (port >= kPortListItems) {
    list.setCurrentIndex(0);
  } else if (port >= 0) {
    list.setCurrentIndex(port);
  } else {
    // No item fits a negative number: the list keeps its text with none chosen.
    list.setCurrentIndex(-1);
    list.setEditText(QStringLiteral("COM Select"));
  }
  deps_.device.ChosenPort = port;
}

void MainWindow::StartPortHints() {
  if (!deps_.ports) {
    systemPorts_ = std::make_unique<SystemPortList>();
    deps_.ports = systemPorts_.get();
  }
  portHints_ = new PortHints(*controls_.portList,
                             {*deps_.ports,
                              deps_.folder,
                              kSystemNaming,
                              [this](const MessageText& question) {
                                return Message(question.prompt, question.title, true);
                              },
                              [this](int com) { controls_.portList->setCurrentIndex(com); },
                              {}});
}

void MainWindow::SetGreenDate(const CalendarDate& today) {
  areas_.SetGreenDate(DateIndexesOf(today));
}

CalendarDate MainWindow::Today() const {
  if (deps_.today) return deps_.today();
  const QDate today = QDate::currentDate();
  return {today.year(), today.month(), today.day()};
}

void MainWindow::ConnectControls() {
  // Every change of a value, typed, clicked or set by a command, is shown and
  // moves the marks.
  areas_.Subscribe([this](const AreaChange& change) { Render(change); });
  for (const auto& field : Fields()) {
    ConnectEdits(Area::Green, field);
    ConnectEdits(Area::Yellow, field);
  }

  for (const auto& field : Fields()) {
    QWidget* control = controls_.green[Index(field.id)];
    if (auto* button = qobject_cast<CaptionButton*>(control)) {
      connect(button, &QPushButton::clicked, this, [this, &field] { Toggle(field); });
    } else if (auto* edit = qobject_cast<FieldEdit*>(control)) {
      edit->SetRefusalHandler([this] { ShowMessage(kWrongEntry, kKeyPressTitle); });
    }
  }

  const auto run = [](const std::function<void()>& handler) {
    if (handler) handler();
  };
  connect(controls_.readFromDevice, &QPushButton::clicked, this,
          [this, run] { run(commands_.readFromDevice); });
  connect(controls_.storeIntoDevice, &QPushButton::clicked, this,
          [this, run] { run(commands_.storeIntoDevice); });
  connect(controls_.verify, &QPushButton::clicked, this, [this, run] { run(commands_.verify); });
  connect(controls_.storeInPalette, &QPushButton::clicked, this,
          [this, run] { run(commands_.storeInPalette); });
  connect(controls_.readFromPalette, &QPushButton::clicked, this,
          [this, run] { run(commands_.readFromPalette); });
  connect(controls_.copyYellowToGreen, &QPushButton::clicked, this, &MainWindow::CopyYellowToGreen);
  connect(controls_.cancelGreen, &QPushButton::clicked, this, &MainWindow::CancelGreenArea);
  connect(controls_.cancelYellow, &QPushButton::clicked, this, &MainWindow::CancelYellowArea);
  connect(controls_.exit, &QPushButton::clicked, this, &MainWindow::Exit);
  connect(controls_.history, &QPushButton::clicked, this, [this, run] {
    if (!commandsLocked_) run(commands_.history);
  });
  connect(controls_.plan, &QPushButton::clicked, this, [this, run] { run(commands_.plan); });
}

void MainWindow::ConnectEdits(Area area, const Field& field) {
  QWidget* control = (area == Area::Green ? controls_.green : controls_.yellow)[Index(field.id)];
  const FieldId id = field.id;
  // Each handler takes the value its control now holds, as a setText or a
  // setCurrentIndex from anywhere leaves it; one the values already hold
  // changes nothing, so showing a value does not come back as an edit.
  if (auto* list = qobject_cast<QComboBox*>(control)) {
    connect(list, &QComboBox::currentIndexChanged, this,
            [this, id](int index) { areas_.SetDateIndex(id, index); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    connect(edit, &QLineEdit::textChanged, this,
            [this, area, id](const QString& text) { areas_.SetText(area, id, FromQ(text)); });
  } else if (auto* button = qobject_cast<CaptionButton*>(control)) {
    connect(button, &CaptionButton::CaptionChanged, this,
            [this, area, id, button] { areas_.SetText(area, id, FromQ(button->text())); });
  }
}

void MainWindow::OrderTabStops() {
  // Reading order: line by line, left to right, as the controls stand at
  // the designed size (whatever zoom they were made at).
  std::vector<std::pair<std::pair<int, int>, QWidget*>> placed;
  const int dpiX = logicalDpiX();
  const int dpiY = logicalDpiY();
  for (QWidget* control : controls_.green) {
    if (!control->isEnabled() || control->isHidden() || !(control->focusPolicy() & Qt::TabFocus))
      continue;
    const QRect t = control->property(kTwipsPlaceProperty).toRect();
    const QPoint at = TwipsToPixelRect({t.x(), t.y(), t.width(), t.height()}, dpiX, dpiY).topLeft();
    placed.push_back({{at.y(), at.x()}, control});
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<QWidget*> green;
  for (const auto& [at, control] : placed) green.push_back(control);

  std::vector<QWidget*> chain{
      portHints_->Button(),     controls_.portList, controls_.storeIntoDevice,
      controls_.readFromDevice, controls_.verify,   controls_.cancelYellow,
      controls_.cancelGreen,    controls_.exit,     controls_.copyYellowToGreen};
  chain.insert(chain.end(), green.begin(), green.end());
  chain.insert(chain.end(), {controls_.storePaletteList, controls_.storeInPalette,
                             controls_.readFromPalette, controls_.readPaletteList});
  for (size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void MainWindow::Toggle(const Field& field) {
  const std::string caption = TextOf(areas_.Of(Area::Green), field.id);
  switch (field.kind) {
    case FieldKind::YesNo:
      areas_.SetText(Area::Green, field.id, NextYesNo(caption));
      break;
    case FieldKind::AtSource:
      areas_.SetText(Area::Green, field.id, NextAtSource(caption));
      break;
    case FieldKind::Priority:
      areas_.SetText(Area::Green, field.id, NextPriority(caption));
      break;
    case FieldKind::Light: {
      const LightChoice next = NextLight(caption, field.codeBlueRow);
      areas_.SetLight(Area::Green, field.id, next.caption, next.colour);
      break;
    }
    default:
      break;
  }
}

UnitConfiguration MainWindow::ReadArea(Area area) {
  return areas_.Of(area);
}

void MainWindow::WriteArea(Area area, const UnitConfiguration& config) {
  // Only a read of the unit writes the Yellow Area from outside; start-up and
  // Cancel Yellow Area fill it themselves.
  if (area == Area::Yellow) yellowHoldsRead_ = true;
  FillArea(area, config);
}

void MainWindow::FillArea(Area area, const UnitConfiguration& config) {
  areas_.Write(area, config);
}

void MainWindow::Render(const AreaChange& change) {
  if (change.field) {
    RenderField(change.area, FieldOf(*change.field), change, false);
    if (change.value) RefreshMarks();
    return;
  }
  {
    const QScopedValueRollback filling(fillingArea_, true);
    for (const auto& field : Fields()) RenderField(change.area, field, change, true);
  }
  RefreshMarks();
}

void MainWindow::RenderField(Area area, const Field& field, const AreaChange& change, bool always) {
  const UnitConfiguration& values = areas_.Of(area);
  QWidget* control = (area == Area::Green ? controls_.green : controls_.yellow)[Index(field.id)];
  if (auto* list = qobject_cast<QComboBox*>(control)) {
    const int index = DateIndexOf(values, field.id);
    if (list->currentIndex() != index) list->setCurrentIndex(index);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // A box that shows its value already is left alone: its cursor and its
    // undo stay where the typing left them.
    const QString text = ToQ(TextOf(values, field.id));
    if (always || edit->text() != text) edit->setText(text);
  } else if (auto* button = qobject_cast<CaptionButton*>(control)) {
    const QString caption = ToQ(TextOf(values, field.id));
    if (change.value && (always || button->text() != caption)) button->SetCaption(caption);
    if (field.kind == FieldKind::Light && change.colour)
      SetBackColour(*button, LightColourOf(values, field.id));
  }
}

void MainWindow::RefreshMarks() {
  if (fillingArea_) return;
  if (!yellowHoldsRead_) {
    marks_.Clear();
    return;
  }
  const UnitConfiguration& yellow = areas_.Of(Area::Yellow);
  const UnitConfiguration& green = areas_.Of(Area::Green);
  marks_.Show(DifferingFields(yellow, green), yellow, green);
}

void MainWindow::SetStatus(std::string_view text) {
  controls_.status->setText(ToQ(text));
}

bool MainWindow::Message(std::string_view prompt, std::string_view title, bool yesNo,
                         std::string_view detail) {
  const MessageText text{std::string(prompt), std::string(title), yesNo, std::string(detail)};
  if (deps_.message) return deps_.message(text);
  return ShowMessageBox(this, text);
}

void MainWindow::ShowMessage(std::string_view prompt, std::string_view title) {
  Message(prompt, title, false);
}

void MainWindow::ShowMessage(std::string_view prompt, std::string_view title,
                             std::string_view detail) {
  Message(prompt, title, false, detail);
}

bool MainWindow::AskYesNo(std::string_view prompt, std::string_view title) {
  return Message(prompt, title, true);
}

void MainWindow::SetCommandsEnabled(bool enabled) {
  // A disabled button that held the focus hands it to the next control in
  // the tab chain, which while a command runs is EXIT: one press of Space or
  // Enter would end the program in the middle of a store. The focus waits
  // on the status line instead, and goes back when the command ends unless
  // the user has put it somewhere meanwhile.
  // The window's own focus widget, active or not: on X a click can reach a
  // window before it is made active (by the window manager, or by Qt after
  // the press), and the application's focus widget is then another window's
  // or none while the clicked button holds this window's focus.
  QWidget* focused = focusWidget();
  if (!enabled && focused && focused != controls_.status) {
    const auto& commands = controls_.Commands();
    if (std::find(commands.begin(), commands.end(), focused) != commands.end()) {
      focusBeforeCommand_ = focused;
      controls_.status->setFocus(Qt::OtherFocusReason);
    }
  }
  for (CaptionButton* button : controls_.Commands()) button->setEnabled(enabled);
  portHints_->SetAssignEnabled(enabled);
  commandsLocked_ = !enabled;
  if (enabled && focusBeforeCommand_) {
    if (focusWidget() == controls_.status) focusBeforeCommand_->setFocus(Qt::OtherFocusReason);
    focusBeforeCommand_ = nullptr;
  }
}

int MainWindow::PortListIndex() {
  const QComboBox& list = *controls_.portList;
  const int index = list.currentIndex();
  // Text typed into the list chooses no item.
  if (index < 0 || list.currentText() != list.itemText(index)) return -1;
  return index;
}

int MainWindow::PaletteListIndex(PaletteList list) {
  return (list == PaletteList::Store ? controls_.storePaletteList : controls_.readPaletteList)
      ->currentIndex();
}

std::string MainWindow::DeviceSoftVersion() {
  return FromQ(controls_.deviceSoftVersion->text());
}

void MainWindow::SetDeviceSoftVersion(std::string_view text) {
  controls_.deviceSoftVersion->setText(ToQ(CutToWidth(text, 12)));
}

std::string MainWindow::PcSoftVersion() {
  return FromQ(controls_.pcSoftVersion->toPlainText());
}

void MainWindow::SetIndicatorVisible(IndicatorElement element, bool visible) {
  auto show = [visible](QWidget* widget) { widget->setHidden(!visible); };
  switch (element) {
    case IndicatorElement::YellowHand:
      show(controls_.yellowHand);
      break;
    case IndicatorElement::YellowShape:
      show(controls_.yellowShape);
      break;
    case IndicatorElement::GreenHand:
      show(controls_.greenHand);
      break;
    case IndicatorElement::GreenShape:
      show(controls_.greenShape);
      break;
    case IndicatorElement::ReadDots:
      indicators_.readDotShown.fill(visible);
      for (QWidget* dot : controls_.readDots) show(dot);
      break;
    case IndicatorElement::StoreDots:
      indicators_.storeDotShown.fill(visible);
      for (QWidget* dot : controls_.storeDots) show(dot);
      break;
  }
}

void MainWindow::PlaceYellowHand(int leftTwips) {
  indicators_.yellowHandLeft = leftTwips;
  controls_.yellowHand->SetLeftTwips(leftTwips);
}

IndicatorScene MainWindow::CurrentScene() const {
  IndicatorScene scene = indicators_;
  const FieldId light = SourceField(CallSource::CodeBlue, SourceMember::Light);
  const UnitConfiguration& green = areas_.Of(Area::Green);
  const UnitConfiguration& yellow = areas_.Of(Area::Yellow);
  scene.greenCodeBlueCaption = TextOf(green, light);
  scene.greenCodeBlueColour = LightColourOf(green, light);
  scene.yellowCodeBlueCaption = TextOf(yellow, light);
  scene.yellowCodeBlueColour = LightColourOf(yellow, light);
  return scene;
}

void MainWindow::ApplyScene(const IndicatorScene& scene) {
  // Only what the tick changed is drawn again.
  if (indicators_.yellowHandLeft != scene.yellowHandLeft)
    controls_.yellowHand->SetLeftTwips(scene.yellowHandLeft);
  if (indicators_.greenHandLeft != scene.greenHandLeft)
    controls_.greenHand->SetLeftTwips(scene.greenHandLeft);
  for (int i = 0; i < kDotCount; ++i) {
    if (indicators_.readDotShown[i] != scene.readDotShown[i])
      controls_.readDots[i]->setHidden(!scene.readDotShown[i]);
    if (indicators_.storeDotShown[i] != scene.storeDotShown[i])
      controls_.storeDots[i]->setHidden(!scene.storeDotShown[i]);
  }
  indicators_.yellowHandLeft = scene.yellowHandLeft;
  indicators_.greenHandLeft = scene.greenHandLeft;
  indicators_.readDotShown = scene.readDotShown;
  indicators_.storeDotShown = scene.storeDotShown;
  // The blinking colours are the lights' values; the lights show them.
  const FieldId light = SourceField(CallSource::CodeBlue, SourceMember::Light);
  areas_.SetLightColour(Area::Green, light, scene.greenCodeBlueColour);
  areas_.SetLightColour(Area::Yellow, light, scene.yellowCodeBlueColour);
}

void MainWindow::Tick() {
  deps_.host.SetPollTick();
  IndicatorScene scene = CurrentScene();
  TickIndicators(flags_, homes_, scene);
  ApplyScene(scene);
}

void MainWindow::CopyYellowToGreen() {
  if (!AskYesNo(kCopyPasteQuestion, kCopyPasteTitle)) return;
  WriteArea(Area::Green, PastedGreenArea(ReadArea(Area::Yellow), ReadArea(Area::Green)));
}

void MainWindow::CancelGreenArea() {
  if (deps_.link.IsOpen()) deps_.link.Close();
  if (!AskYesNo(kCancelGreenQuestion, kCancelTitle)) return;
  const CalendarDate today = Today();
  WriteArea(Area::Green, GreenAreaDefaults(today));
  SetGreenDate(today);
  controls_.readFromDevice->setEnabled(true);
  controls_.storeIntoDevice->setEnabled(true);
}

void MainWindow::CancelYellowArea() {
  if (deps_.link.IsOpen()) deps_.link.Close();
  if (!AskYesNo(kCancelYellowQuestion, kCancelTitle)) return;
  yellowHoldsRead_ = false;
  FillArea(Area::Yellow, ClearedYellowArea(ReadArea(Area::Yellow)));
  SetDeviceSoftVersion("");
}

void MainWindow::Exit() {
  if (deps_.link.IsOpen()) deps_.link.Close();
  if (deps_.endProgram)
    deps_.endProgram();
  else
    QCoreApplication::exit(0);
}

void MainWindow::SetHistoryWarning(std::string_view reason) {
  historyProblem_ = std::string(reason);
  ShowHistoryState();
}

void MainWindow::SetSyncState(const SyncLook& look) {
  syncLook_ = look;
  ShowHistoryState();
}

void MainWindow::ShowHistoryState() {
  CaptionButton& button = *controls_.history;
  const bool warning = !historyProblem_.empty();
  button.setProperty("warning", warning);
  button.setProperty("syncWarning", syncLook_.amber);
  button.SetCaption(QString::fromUtf8(warning ? "History\u2026  !" : "History\u2026"));
  SetBackColour(button, warning || syncLook_.amber ? colour::WarningAmber : colour::PaletteList);
  QString tip = warning ? QString::fromUtf8("The history is not working as it should:\n") +
                              QString::fromStdString(historyProblem_)
                        : QString();
  if (!syncLook_.tooltip.empty())
    tip += (tip.isEmpty() ? QString() : QStringLiteral("\n\n")) +
           QString::fromStdString(syncLook_.tooltip);
  button.setToolTip(tip);
  // A screen reader hears what the colour and the tooltip show.
  button.setAccessibleDescription(tip);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
}

}  // namespace dialset
