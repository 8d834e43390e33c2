#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "model/area_values.h"
#include "seams/screen.h"
#include "window/difference_marks.h"
#include "window/indicator_tick.h"
#include "window/port_hints.h"
#include "window/sync_look.h"
#include "window/window_controls.h"
#include "window/window_deps.h"

namespace dialset {

// The program's one working window: the Yellow Area (left) as last read from
// the device, the Green Area (right) being prepared, the command column
// between them and the activity indicators above it. Both areas' values are
// held in AreaValues: the controls show them, and what is typed or clicked
// is written into them. Only EXIT ends the program.
class MainWindow : public QMainWindow, public Screen {
  Q_OBJECT
 public:
  // Runs the start-up: the timer, the hand homes, the answer time-out, the
  // port list from "CommPort", the Green Area's defaults dated today and the
  // empty Yellow Area.
  explicit MainWindow(WindowDeps deps, WindowCommands commands = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  void SetCommands(WindowCommands commands) { commands_ = std::move(commands); }

  // Screen: the areas, the palette lists and the person in front of it.
  UnitConfiguration ReadArea(Area area) override;
  void WriteArea(Area area, const UnitConfiguration& config) override;
  void ShowMessage(std::string_view prompt, std::string_view title) override;
  void ShowMessage(std::string_view prompt, std::string_view title,
                   std::string_view detail) override;
  bool AskYesNo(std::string_view prompt, std::string_view title) override;
  int PaletteListIndex(PaletteList list) override;

  // What a device command's request takes from the window when its button is
  // clicked. The chosen item of ComboCOMPORT: 0 for "COM Select", n for
  // COMn, -1 when no item is chosen.
  int PortListIndex();
  // TxtPCSoftVersion: kPcSoftVersionText.
  std::string PcSoftVersion();

  // What a device command's events set (window/command_view.h renders them).
  void SetStatus(std::string_view text);
  void SetCommandsEnabled(bool enabled);
  std::string DeviceSoftVersion();
  void SetDeviceSoftVersion(std::string_view text);
  IndicatorFlags& Indicators() { return flags_; }
  void SetIndicatorVisible(IndicatorElement element, bool visible);
  void PlaceYellowHand(int leftTwips);

  // One tick of the 100 ms timer: raises the poll tick and moves the indicators.
  void Tick();

  // The area commands.
  void CopyYellowToGreen();
  void CancelGreenArea();
  void CancelYellowArea();

  // EXIT: closes an open port and ends the program at once.
  void Exit();

  // The history button in its warning state, with the reason in its tooltip;
  // an empty reason puts it back to normal.
  void SetHistoryWarning(std::string_view reason);
  // The team sync's state beside it: its words added to the tooltip, the
  // button amber when the sync needs the technician (SyncLook says when).
  void SetSyncState(const SyncLook& look);

  // What the indicators show now: the hands' places and the squares as the
  // last tick left them, the Code Blue lights as the areas hold them.
  IndicatorScene CurrentScene() const;

  // The values both areas hold, which the controls show.
  AreaValues& Areas() { return areas_; }

 protected:
  // The window frame cannot close the window: only EXIT ends the program.
  void closeEvent(QCloseEvent* event) override;

 private:
  void StartUp();
  void PresetPortList();
  void StartPortHints();
  void SetGreenDate(const CalendarDate& today);
  void ApplyScene(const IndicatorScene& scene);
  void ConnectControls();
  // What is typed, clicked or chosen in a control is written into the values.
  void ConnectEdits(Area area, const Field& field);
  void OrderTabStops();
  void Toggle(const Field& field);
  // Writes an area's values without taking it for a read of the unit.
  void FillArea(Area area, const UnitConfiguration& config);
  // Shows a change of the values on the controls; the marks follow a change
  // of a value (once, after the last control of a written area).
  void Render(const AreaChange& change);
  // Shows one field's value; `always` sets the control even where it shows
  // that value already, as writing a whole area does.
  void RenderField(Area area, const Field& field, const AreaChange& change, bool always);
  // Marks what Verify would find different, while the Yellow Area holds a read.
  void RefreshMarks();
  bool Message(std::string_view prompt, std::string_view title, bool yesNo,
               std::string_view detail = {});
  CalendarDate Today() const;

  WindowDeps deps_;
  WindowCommands commands_;
  WindowControls controls_;
  AreaValues areas_;
  DifferenceMarks marks_{controls_};
  // Set by a read of the unit, cleared by Cancel Yellow Area.
  bool yellowHoldsRead_ = false;
  // While an area is being filled, RefreshMarks waits for its last control.
  bool fillingArea_ = false;
  IndicatorFlags flags_;
  HandHomes homes_;
  // The hands' places and the squares shown, as values: each tick starts
  // from these, never from the controls. Its Code Blue members are unused.
  IndicatorScene indicators_;
  QTimer* timer_ = nullptr;
  std::unique_ptr<PortList> systemPorts_;  // when the deps bring no list of their own
  PortHints* portHints_ = nullptr;         // the "Ports…" button and the port list's tooltips
  // The command button that had the focus when the commands were locked.
  QPointer<QWidget> focusBeforeCommand_;
  bool commandsLocked_ = false;  // READ or STORE is running
  // What the History button tells: the history's own problem, the sync's state.
  std::string historyProblem_;
  SyncLook syncLook_;
  void ShowHistoryState();
};

}  // namespace dialset
