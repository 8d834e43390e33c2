/*
 * Creates the work area's controls at their designed places and hands back pointers to them in a
 * WindowControls. Place functions turn an area and a field into a rectangle in twips; the Make and
 * Build helpers create the widget, place it, name it and colour it. Widgets are children of the
 * area or of the indicator band on it, so Qt deletes them along with it. Pixel places and font
 * steps use the zoom found on the area while building. BuildControls fixes the order: fields
 * before the changes made to single cells, indicators last.
 */
#include "window/window_controls.h"

#include <QFrame>
#include <QTextOption>
#include <string>
#include <vector>

#include "model/colours.h"
#include "model/dates.h"
#include "window/indicator_accessible.h"
#include "window/qt_colours.h"
#include "window/twips.h"

namespace dialset {

namespace {

// Designed places, in twips from the top left corner of the work area.
constexpr int kLinePitch = 360;  // the second phone line lies this far below the first
// 15 twips less than the line pitch, which leaves a thin gap between the two phone lines of a row.
constexpr int kBoxHeight = 345;
// 360 + 345 = 705, so a tall cell ends level with the foot of the second phone line.
constexpr int kTallHeight = kLinePitch + kBoxHeight;  // a cell across both phone lines
constexpr int kCellWidth = 480;
constexpr int kPhoneWidth = 2400;
constexpr int kYellowPhoneWidth = 2280;  // leaves the Yellow row labels room to read

// Indexed by the value of CallSource, so the order must follow that enum; an entry left out would
// be zero and put its row at the top edge. The first eight tops lie 840 apart, which holds a tall
// cell of 705 and a gap of 135. The later steps are 360 and 480, enough for a single line only.
constexpr int kRowTops[kCallSourceCount] = {2520, 3360, 4200, 5040, 5880, 6720,
                                            7560, 8400, 8760, 9240, 9600};
// The heads are 270 high and end at 2490, 30 above the first row.
constexpr int kHeadTop = 2220;
constexpr int kCancelByPhoneTop = 10020;
constexpr int kSiteTops[4] = {10560, 10920, 11280, 11640};  // name, room, serial, date
constexpr int kVariousTop = 10440;

// The centre column runs from 6360 to 7815, between the last Yellow column, which ends at 6000,
// and the Green phone boxes, which start at 8040. The palette column starts at 14160, just right
// of the Green row labels, which end at 14130.
constexpr int kCentreLeft = 6360;
constexpr int kCentreWidth = 1455;
constexpr int kPaletteLeft = 14160;
constexpr int kPaletteWidth = 1440;

// From the yellow shape's left to the green shape's right, from the top of
// the green hand to the foot of the yellow hand, both hands swung or not.
constexpr TwipsRect kIndicatorBandPlace{5520, 1320, 3135, 720};

// The columns of an area. The Green Area has its row labels on the right.
struct Columns {
  int label;
  int labelWidth;
  int phone;
  int phoneWidth;
  int delay;
  int redial;
  int silent;
  int light;
  int prio;
};
// Values are matched to the members of Columns by position, so a new column must go in at the same
// place in the struct and in both lines. Cells stand flush: the Yellow phone box ends at 1320 +
// 2280 = 3600, where Delay starts, and Delay ends at 4080, where Redial starts. Changing a width
// means moving the columns to its right.
constexpr Columns kYellowColumns{240, 1050, 1320, kYellowPhoneWidth, 3600, 4080, 4560, 5040, 5520};
constexpr Columns kGreenColumns{12960, 1170, 8040, kPhoneWidth, 10440, 10920, 11400, 11880, 12360};

const Columns& ColumnsOf(Area area) {
  return area == Area::Green ? kGreenColumns : kYellowColumns;
}

int RowTop(CallSource source) {
  return kRowTops[static_cast<int>(source)];
}

// The two phone numbers and the two redial counts each take a line of their own, while Silent,
// Light and Prio span both lines. Delay has a single box on the first line.
TwipsRect SourceFieldPlace(Area area, CallSource source, SourceMember member) {
  const Columns& c = ColumnsOf(area);
  const int top = RowTop(source);
  switch (member) {
    case SourceMember::PhNr1:
      return {c.phone, top, c.phoneWidth, kBoxHeight};
    case SourceMember::PhNr2:
      // For the row at 2520 the second line starts at 2880 and ends at 3225, the same foot as the
      // tall cells of that row.
      return {c.phone, top + kLinePitch, c.phoneWidth, kBoxHeight};
    case SourceMember::Delay:
      return {c.delay, top, kCellWidth, kBoxHeight};
    case SourceMember::Redial1:
      return {c.redial, top, kCellWidth, kBoxHeight};
    case SourceMember::Redial2:
      return {c.redial, top + kLinePitch, kCellWidth, kBoxHeight};
    case SourceMember::Silent:
      return {c.silent, top, kCellWidth, kTallHeight};
    case SourceMember::Light:
      return {c.light, top, kCellWidth, kTallHeight};
    case SourceMember::Prio:
      return {c.prio, top, kCellWidth, kTallHeight};
  }
  // A value with no case above gets an empty rectangle at the area's corner, so a new member needs
  // its own case to be visible.
  return {};
}

// Left edges of the site values and the date boxes of each area.
int SiteLeft(Area area) {
  return area == Area::Green ? 8040 : 3600;
}

struct VariousPlace {
  int groupLeft;
  int groupWidth;
  int labelWidth;
};
VariousPlace VariousOf(Area area) {
  return area == Area::Green ? VariousPlace{10680, 3240, 1800} : VariousPlace{240, 3120, 1440};
}

// The box stands right of its label, with 120 twips before and after the label. In the Yellow Area
// that is 240 + 120 + 1440 + 120 = 1920. The third row starts at 10440 + 420 + 720 = 11580 and
// ends at 11925, inside the group's frame, which ends at 12000.
TwipsRect VariousBoxPlace(Area area, int row) {
  const VariousPlace v = VariousOf(area);
  return {v.groupLeft + 120 + v.labelWidth + 120, kVariousTop + 420 + row * kLinePitch, 720,
          kBoxHeight};
}

// Places the values that belong to the whole unit. They share the columns of the call rows where
// they can, so a change to Columns moves them too.
TwipsRect UnitFieldPlace(Area area, UnitMember member) {
  const Columns& c = ColumnsOf(area);
  const int in = RowTop(CallSource::StaffIN);
  const int site = SiteLeft(area);
  const bool green = area == Area::Green;
  switch (member) {
    case UnitMember::StaffINPhNr:
      return {c.phone, in, c.phoneWidth, kBoxHeight};
    case UnitMember::StaffOUTPhNr:
      return {c.phone, RowTop(CallSource::StaffOUT), c.phoneWidth, kBoxHeight};
    case UnitMember::StaffInOutDelay:
      // Half a pitch down centres the one delay box beside the tall Silent cell: 180 above it, 345
      // of box and 180 below make 705.
      return {c.delay, in + kLinePitch / 2, kCellWidth, kBoxHeight};
    case UnitMember::StaffInOutSilent:
      return {c.silent, in, kCellWidth, kTallHeight};
    case UnitMember::StaffINLight:
      return {c.light, in, kCellWidth, kBoxHeight};
    case UnitMember::MaintenancePhNr:
      return {c.phone, RowTop(CallSource::Maintenance), c.phoneWidth, kBoxHeight};
    case UnitMember::MaintenanceDelay:
      return {c.delay, RowTop(CallSource::Maintenance), kCellWidth, kBoxHeight};
    case UnitMember::CancelPhNr:
      return {c.phone, RowTop(CallSource::Cancel), c.phoneWidth, kBoxHeight};
    case UnitMember::CancelDelay:
      return {c.delay, RowTop(CallSource::Cancel), kCellWidth, kBoxHeight};
    case UnitMember::CancelByPhone:
      // The line under the Cancel row has no phone box; its two values borrow the Redial and Prio
      // columns.
      return {c.redial, kCancelByPhoneTop, kCellWidth, kBoxHeight};
    case UnitMember::CancelAtSource:
      return {c.prio, kCancelByPhoneTop, kCellWidth, kBoxHeight};
    case UnitMember::FlashDelay:
      return VariousBoxPlace(area, 0);
    case UnitMember::PreFlashDelay:
      return VariousBoxPlace(area, 1);
    case UnitMember::PauseDelay:
      return VariousBoxPlace(area, 2);
    case UnitMember::FacilityName:
      return {site, kSiteTops[0], kPhoneWidth, kBoxHeight};
    case UnitMember::RoomNr:
      return {site, kSiteTops[1], 1200, kBoxHeight};
    case UnitMember::SerialNr:
      return {site, kSiteTops[2], 1680, kBoxHeight};
    case UnitMember::YearIndex:
      // Year, month and day stand flush, each offset being the sum of the widths before it. In the
      // Green Area, where they are lists and need more width, they run 8040 to 9000, 9840 and
      // 10560; in the Yellow Area 3600 to 4320, 5040 and 5520.
      return {site, kSiteTops[3], green ? 960 : 720, kBoxHeight};
    case UnitMember::MonthIndex:
      return {site + (green ? 960 : 720), kSiteTops[3], green ? 840 : 720, kBoxHeight};
    case UnitMember::DateIndex:
      return {site + (green ? 1800 : 1440), kSiteTops[3], green ? 720 : 480, kBoxHeight};
  }
  return {};
}

// Field ids are numbered source by source, with kSourceMemberCount ids for each full source, and
// the unit's own fields follow. The remainder therefore gives the member of a source, and
// subtracting the whole source block gives the UnitMember. Both enums must keep the order in which
// the ids are numbered.
TwipsRect FieldPlace(Area area, const Field& field) {
  const int id = static_cast<int>(field.id);
  if (field.source)
    return SourceFieldPlace(area, *field.source,
                            static_cast<SourceMember>(id % kSourceMemberCount));
  return UnitFieldPlace(area, static_cast<UnitMember>(id - kFullSourceCount * kSourceMemberCount));
}

// Names the fields that lie on the Maintenance and Cancel rows and on the line below them. It has
// to agree with RowColour, or a row's label and its cells would differ in colour.
bool OnStrongRow(const Field& field) {
  const auto id = field.id;
  return id == UnitField(UnitMember::MaintenancePhNr) ||
         id == UnitField(UnitMember::MaintenanceDelay) || id == UnitField(UnitMember::CancelPhNr) ||
         id == UnitField(UnitMember::CancelDelay) || id == UnitField(UnitMember::CancelByPhone) ||
         id == UnitField(UnitMember::CancelAtSource);
}

// The Code Blue test comes first, so such a row has the same colour in both areas.
int CellColour(Area area, const Field& field) {
  if (field.codeBlueRow) return colour::CodeBlueRow;
  if (OnStrongRow(field)) return area == Area::Green ? colour::GreenStrong : colour::YellowStrong;
  return area == Area::Green ? colour::GreenCell : colour::YellowCell;
}

// The same choice as CellColour, made from the source because a row label has no field.
int RowColour(Area area, CallSource source) {
  if (source == CallSource::CodeBlue) return colour::CodeBlueRow;
  if (source == CallSource::Maintenance || source == CallSource::Cancel)
    return area == Area::Green ? colour::GreenStrong : colour::YellowStrong;
  return area == Area::Green ? colour::GreenCell : colour::YellowCell;
}

// Site values are centred; phone numbers, delays and the rest stand at the right, so their last
// digits line up.
Qt::Alignment AlignmentOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::FacilityName:
    case FieldKind::RoomNumber:
    case FieldKind::SerialNumber:
      return Qt::AlignCenter;
    default:
      return Qt::AlignRight | Qt::AlignVCenter;
  }
}

// Returns the widget with its own type, so that a caller can create, place and keep it in one
// expression. The widget must already have its parent: PlaceInTwips takes the zoom and the place
// of an outer control from there, and without a parent the zoom would be 1.
template <typename W>
W* Place(W* widget, const TwipsRect& place, const char* name = nullptr) {
  if (name) widget->setObjectName(QString::fromLatin1(name));
  PlaceInTwips(*widget, place);
  return widget;
}

QLabel* MakeLabel(QWidget& area, const QString& text, const TwipsRect& place,
                  Qt::Alignment alignment = Qt::AlignCenter) {
  auto* label = Place(new QLabel(text, &area), place);
  label->setAlignment(alignment);
  label->setWordWrap(true);
  return label;
}

// Row labels and column heads stand in narrow cells: one point smaller.
void UseSmallFont(QWidget& widget) {
  QFont font = widget.font();
  // The step grows with the zoom, so at 1.5 it takes off 1.5 points. The font must be sized in
  // points, since Qt reports -1 for one sized in pixels.
  font.setPointSizeF(font.pointSizeF() - ZoomOf(widget));
  widget.setFont(font);
}

QLabel* MakeRowLabel(QWidget& area, const QString& text, const TwipsRect& place, int colour) {
  QLabel* label = MakeLabel(area, text, place);
  UseSmallFont(*label);
  SetBackColour(*label, colour);
  label->setFrameShape(QFrame::Box);
  return label;
}

CaptionButton* MakeButton(QWidget& area, const char* name, const char* caption,
                          const TwipsRect& place, int colour) {
  auto* button = Place(new CaptionButton(QString::fromLatin1(caption), &area), place, name);
  // Blanks at the ends are dropped and inner runs become one, so "  READ   from Palette" is spoken
  // as "READ from Palette".
  button->setAccessibleName(button->text().simplified());
  SetBackColour(*button, colour);
  return button;
}

QComboBox* MakeList(QWidget& area, const char* name, const std::vector<std::string>& items,
                    const TwipsRect& place) {
  auto* list = Place(new QComboBox(&area), place, name);
  for (const auto& item : items) list->addItem(QString::fromStdString(item));
  return list;
}

// Makes the control for one field on one side. A toggle is a caption button on both sides;
// otherwise the Green side gets an edit box, or a list for a date part, and the Yellow side a
// disabled text box. Naming, placing and colouring follow in common after the branches, so a new
// kind of control needs only a branch that sets the pointer.
QWidget* MakeFieldControl(QWidget& area, Area side, const Field& field) {
  const bool green = side == Area::Green;
  const std::string& name = green ? field.greenControl : field.yellowControl;
  const TwipsRect place = FieldPlace(side, field);
  const int back = CellColour(side, field);
  QWidget* control = nullptr;

  if (field.IsToggle()) {
    auto* button = new CaptionButton(QString(), &area);
    if (!green) button->setFocusPolicy(Qt::NoFocus);  // shows a value, takes no action
    control = button;
  } else if (field.kind == FieldKind::DateIndex && green) {
    // The three date parts share one kind, so the id decides the list; whatever is neither year
    // nor month gets the days.
    const auto id = field.id;
    const auto& items = id == UnitField(UnitMember::YearIndex)    ? YearListItems()
                        : id == UnitField(UnitMember::MonthIndex) ? MonthListItems()
                                                                  : DateListItems();
    auto* list = new QComboBox(&area);
    for (const auto& item : items) list->addItem(QString::fromStdString(item));
    list->setCurrentIndex(0);
    list->setEnabled(false);  // the installation date is always today's
    control = list;
  } else if (green) {
    auto* edit = new FieldEdit(&area);
    edit->SetFilter(field.filter);
    edit->setMaxLength(field.width);
    edit->setAlignment(AlignmentOf(field.kind));
    control = edit;
  } else {
    auto* edit = new QLineEdit(&area);
    // A width of zero means no limit of the field's own, and the box keeps Qt's default limit.
    if (field.yellowWidth > 0) edit->setMaxLength(field.yellowWidth);
    edit->setAlignment(field.kind == FieldKind::DateIndex ? Qt::AlignCenter
                                                          : AlignmentOf(field.kind));
    edit->setEnabled(false);  // the Yellow Area shows what the device holds
    // The box is disabled, and Qt would draw its text in the greyed disabled colour. SetTextColour
    // writes that group too, so the text stays black.
    SetTextColour(*edit, Rgb(0, 0, 0));
    control = edit;
  }
  control->setObjectName(QString::fromStdString(name));
  const QString spoken =
      QString::fromStdString((green ? "Green Area, " : "Yellow Area, ") + field.spokenName);
  if (auto* button = qobject_cast<CaptionButton*>(control)) {
    // Its value is its caption: the name carries it.
    const LightSpeech light = field.kind != FieldKind::Light ? LightSpeech::None
                              : field.codeBlueRow            ? LightSpeech::Blinking
                                                             : LightSpeech::Steady;
    // A button gets its spoken name through SetSpokenName instead of setAccessibleName, as the
    // caption and the light's colour have to be joined to it.
    button->SetSpokenName(spoken, light);
  } else {
    control->setAccessibleName(spoken);
  }
  PlaceInTwips(*control, place);
  SetBackColour(*control, back);
  if (green && !field.tooltip.empty()) control->setToolTip(QString::fromStdString(field.tooltip));
  // The control is still created and its pointer kept, so the arrays have no gap at this id, but
  // it is neither shown nor usable.
  if (field.kind == FieldKind::AtSource) {
    control->setEnabled(false);
    control->setHidden(true);
  }
  return control;
}

// Draws the fixed texts of one area: column heads, row labels, the cancel line and the group of
// delays. It uses the same columns and row tops as the fields, so labels and cells move together.
void BuildAreaLabels(QWidget& area, Area side) {
  const bool green = side == Area::Green;
  const Columns& c = ColumnsOf(side);
  MakeLabel(area, QStringLiteral("Phone #"), {c.phone, kHeadTop, c.phoneWidth, 270});
  // One head over each column; the last one is wider than its cell.
  const std::pair<const char*, int> heads[] = {
      {"Delay", c.delay}, {"Redial", c.redial}, {"Silent", c.silent}, {"Light", c.light}};
  // Each head is 120 wider than its column and starts 60 to the left, which keeps it centred: the
  // Yellow Delay head spans 3540 to 4140 over a cell from 3600 to 4080. Priority gets twice that
  // margin.
  for (const auto& [head, left] : heads)
    UseSmallFont(
        *MakeLabel(area, QString::fromLatin1(head), {left - 60, kHeadTop, kCellWidth + 120, 270}));
  UseSmallFont(*MakeLabel(area, QStringLiteral("Priority"),
                          {c.prio - 120, kHeadTop, kCellWidth + 240, 270}));

  for (const auto& info : CallSources()) {
    const auto source = info.source;
    const int index = static_cast<int>(source);
    // Sources below kFullSourceCount have two phone lines and so a tall label; the others take one
    // line.
    const bool tall = index < kFullSourceCount;
    // The length is passed along because the label is a view, and a view need not end in a zero
    // character.
    const QString text = QString::fromLatin1(
        green ? info.greenLabel.data() : info.yellowLabel.data(),
        static_cast<int>(green ? info.greenLabel.size() : info.yellowLabel.size()));
    QLabel* label = MakeRowLabel(
        area, text, {c.label, RowTop(source), c.labelWidth, tall ? kTallHeight : kBoxHeight},
        RowColour(side, source));
    if (green && source == CallSource::Cancel)
      label->setToolTip(QString::fromLatin1(kCancelLabelTooltip.data(),
                                            static_cast<int>(kCancelLabelTooltip.size())));
  }

  // The label stands on the outer side of each box. Green: the box ends at 10920 + 480 = 11400,
  // where the label begins. Yellow: the label runs from 2160 to 3960, 120 short of the box at
  // 4080. The alignment below turns the text towards the box.
  const int cancelLabelLeft = green ? c.silent : c.redial - 1920;
  MakeLabel(area, QStringLiteral("  Cancel    by Phone"),
            {cancelLabelLeft, kCancelByPhoneTop, 1800, kBoxHeight},
            (green ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);

  const VariousPlace v = VariousOf(side);
  auto* group = Place(new QFrame(&area), {v.groupLeft, kVariousTop, v.groupWidth, 1560});
  group->setFrameShape(QFrame::Box);
  // The labels and boxes inside the frame are its siblings, not its children, so their places stay
  // measured from the area's corner. Sending the frame to the back keeps it from covering them.
  group->lower();
  MakeLabel(area,
            green ? QStringLiteral("Various   Delays     [ms]")
                  : QStringLiteral("Various  Delays   [ms]"),
            {v.groupLeft + 120, kVariousTop + 60, v.groupWidth - 240, 300});
  // The order must match the rows given to Flash, PreFlash and Pause in UnitFieldPlace.
  const QString names[3] = {
      green ? QStringLiteral("( Flash,     ON  hook )") : QStringLiteral("( Flash )"),
      green ? QStringLiteral("(preFlash,  OFF hook)") : QStringLiteral("(PreFlash)"),
      QStringLiteral("( Pause )")};
  // The tops repeat the sum in VariousBoxPlace; change both together or the labels leave their
  // boxes.
  for (int row = 0; row < 3; ++row)
    MakeLabel(area, names[row],
              {v.groupLeft + 120, kVariousTop + 420 + row * kLinePitch, v.labelWidth, kBoxHeight},
              Qt::AlignLeft | Qt::AlignVCenter);
}

// One set of labels serves both areas, as the site values of each side stand on the same four
// lines to the left and right of it.
void BuildCentreLabels(QWidget& area) {
  const char* names[4] = {"Name", "Room  #", "Serial  #", "Inst. Date"};
  for (int row = 0; row < 4; ++row)
    MakeLabel(area, QString::fromLatin1(names[row]),
              {kCentreLeft, kSiteTops[row], kCentreWidth, kBoxHeight});
}

void BuildTopBand(QWidget& area, WindowControls& c) {
  auto* banner = Place(new QLineEdit(QStringLiteral("DialSet    Dialler Configuration"), &area),
                       {3600, 180, 7200, 600}, "TxtBanner");
  banner->setReadOnly(true);
  banner->setFocusPolicy(Qt::NoFocus);
  banner->setAlignment(Qt::AlignCenter);
  banner->setAccessibleName(banner->text());
  QFont bannerFont = banner->font();
  bannerFont.setBold(true);
  // Six points larger at zoom 1, and in proportion at other zooms.
  bannerFont.setPointSizeF(bannerFont.pointSizeF() + 6 * ZoomOf(*banner));
  banner->setFont(bannerFont);
  SetBackColour(*banner, colour::White);
  SetTextColour(*banner, colour::Frame);

  Place(new LogoPicture(&area), {kPaletteLeft, 120, kPaletteWidth, 720}, "ImgLogo");

  c.portList = Place(new QComboBox(&area), {kCentreLeft, 960, kCentreWidth, 315}, "ComboCOMPORT");
  c.portList->setEditable(true);
  c.portList->setInsertPolicy(QComboBox::NoInsert);  // typed text chooses no item
  // The prompt takes index 0, so the index of a port equals its number: COM7 is item 7.
  c.portList->addItem(QStringLiteral("COM Select"));
  for (int n = 1; n <= 24; ++n) c.portList->addItem(QStringLiteral("COM%1").arg(n));

  c.status = Place(new QLabel(&area), {7920, 960, 6120, 315}, "LabelStatus");
  c.status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  MakeLabel(area, QStringLiteral("Device Soft Version"), {2880, 1320, 2160, 240});
  c.deviceSoftVersion =
      Place(new QLineEdit(&area), {2880, 1560, 2160, kBoxHeight}, "TxtDeviceSoftVersion");
  c.deviceSoftVersion->setMaxLength(12);
  c.deviceSoftVersion->setAlignment(Qt::AlignCenter);
  c.deviceSoftVersion->setEnabled(false);
  SetBackColour(*c.deviceSoftVersion, colour::YellowCell);
  // Written for the disabled state as well, so the version stays black on its Yellow cell.
  SetTextColour(*c.deviceSoftVersion, Rgb(0, 0, 0));

  MakeLabel(area, QStringLiteral("PC  Soft Version"), {9120, 1320, 2160, 240});
  c.pcSoftVersion =
      Place(new QPlainTextEdit(&area), {9120, 1560, 2160, kBoxHeight}, "TxtPCSoftVersion");
  c.pcSoftVersion->setPlainText(
      QString::fromLatin1(kPcSoftVersionText.data(), kPcSoftVersionText.size()));
  c.pcSoftVersion->setReadOnly(true);
  c.pcSoftVersion->setFocusPolicy(Qt::NoFocus);
  // The box is a single line high, 345 twips or 23 pixels at 96 DPI and zoom 1. Scroll bars would
  // take that room, and the margin of 1 below replaces Qt's wider default so that the text fits.
  c.pcSoftVersion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c.pcSoftVersion->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c.pcSoftVersion->document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));
  c.pcSoftVersion->document()->setDocumentMargin(1);
  SetBackColour(*c.pcSoftVersion, colour::GreenCell);
}

// The hands, shapes and squares stand on a band of their own that paints the
// work area's silver grey itself: what they do ten times a second repaints
// the band alone, never the work area and its controls. No other control lies
// on the band; their places stay in twips from the work area's corner.
void BuildIndicators(QWidget& area, WindowControls& c) {
  // The band must be placed before anything is put on it, because its children subtract the place
  // stored on it. At 96 DPI and zoom 1 the green shape at 8520 is pixel 568 of the area; less the
  // band's 368 it lands at 200 inside the band.
  QWidget& band = *Place(new QWidget(&area), kIndicatorBandPlace, "IndicatorBand");
  SetBackColour(band, colour::SilverGrey);

  c.yellowShape = Place(new QWidget(&band), {5520, 1680, 135, 255}, "ShapeYellow");
  SetBackColour(*c.yellowShape, colour::YellowCell);
  c.greenShape = Place(new QWidget(&band), {8520, 1440, 135, 255}, "ShapeGreen");
  SetBackColour(*c.greenShape, colour::GreenCell);

  // The hands are given their place in the constructor instead of through Place, so only the
  // object name is set here.
  c.yellowHand =
      new HandPicture(true, colour::YellowStrong, {kYellowHandHome, 1560, 480, 480}, &band);
  c.yellowHand->setObjectName(QStringLiteral("ImgYellowHand"));
  c.greenHand =
      new HandPicture(false, colour::GreenStrong, {kGreenHandHome, 1320, 480, 480}, &band);
  c.greenHand->setObjectName(QStringLiteral("ImgGreenHand"));

  // Read squares run to the right from 6600 and store squares to the left from 7440. At 135 wide
  // and 120 apart, neighbours overlap by 15. The squares of a row share one object name, so the
  // index property tells them apart; it counts from 0, the spoken numbers below from 1.
  for (int i = 0; i < kDotCount; ++i) {
    QWidget* read =
        Place(new QWidget(&band), {6600 + 120 * i, 1800, 135, 135}, "PictureReadDevice");
    read->setProperty("index", i);
    SetBackColour(*read, colour::YellowCell);
    c.readDots[i] = read;
    QWidget* store =
        Place(new QWidget(&band), {7440 - 120 * i, 1440, 135, 135}, "PictureStoreInDevice");
    store->setProperty("index", i);
    SetBackColour(*store, colour::GreenCell);
    c.storeDots[i] = store;
  }

  // For assistive tools: what each one is and when it moves or lights.
  band.setAccessibleName(QStringLiteral("Activity indicators"));
  MakeIndicatorAccessible(*c.yellowHand, QStringLiteral("Yellow Area hand"),
                          QStringLiteral("Swings while the unit is awaited to send"));
  MakeIndicatorAccessible(*c.greenHand, QStringLiteral("Green Area hand"),
                          QStringLiteral("Swings while the unit is awaited to take the settings"));
  MakeIndicatorAccessible(*c.yellowShape, QStringLiteral("Yellow Area marker"),
                          QStringLiteral("Shown while the Yellow side takes part"));
  MakeIndicatorAccessible(*c.greenShape, QStringLiteral("Green Area marker"),
                          QStringLiteral("Shown while the Green side takes part"));
  for (int i = 0; i < kDotCount; ++i) {
    MakeIndicatorAccessible(*c.readDots[i], QStringLiteral("Read progress square %1").arg(i + 1),
                            QStringLiteral("Lit in turn while data flows from the unit"));
    MakeIndicatorAccessible(*c.storeDots[i], QStringLiteral("Store progress square %1").arg(i + 1),
                            QStringLiteral("Lit in turn while data flows to the unit"));
  }
}

void BuildCommandButtons(QWidget& area, WindowControls& c) {
  // (1455 - 15) / 2 = 720. The left button ends at 7080 and the right one starts at 6360 + 1455 -
  // 720 = 7095, which leaves the gap of 15.
  const int half = (kCentreWidth - 15) / 2;
  c.storeIntoDevice = MakeButton(area, "CmdStoreNextValues", "      STORE       into  Device",
                                 {kCentreLeft, 2520, kCentreWidth, 840}, colour::GreenStrong);
  c.readFromDevice = MakeButton(area, "CmdReadDevice", "       READ       from   Device",
                                {kCentreLeft, 3480, kCentreWidth, 840}, colour::YellowStrong);
  c.verify = MakeButton(area, "CmdVerify", "Verify", {kCentreLeft, 4440, kCentreWidth, 480},
                        colour::Orange);
  c.cancelYellow = MakeButton(area, "CommClearYellowArea", "Cancel       Yellow Area",
                              {kCentreLeft, 5040, half, 720}, colour::YellowCell);
  c.cancelGreen =
      MakeButton(area, "Com_Cancel", " Cancel        Green Area",
                 {kCentreLeft + kCentreWidth - half, 5040, half, 720}, colour::GreenCell);
  c.exit =
      MakeButton(area, "CmdExit", "EXIT", {kCentreLeft, 5880, kCentreWidth, 480}, colour::ExitRed);
  QFont bold = c.exit->font();
  bold.setBold(true);
  c.exit->setFont(bold);
  SetTextColour(*c.exit, colour::White);
  c.copyYellowToGreen =
      MakeButton(area, "CmdSendYellow2Green",
                 "   COPY-- PASTE       Yellow_Area           to       Green_Area",
                 {kCentreLeft, 6480, kCentreWidth, 1320}, colour::YellowCell);

  // Both lists are filled from this vector. The prompt takes index 0, so palette n is item n.
  std::vector<std::string> palettes{"Palette Nr"};
  for (int n = 1; n <= 12; ++n) palettes.push_back("Palette " + std::to_string(n));
  c.storePaletteList =
      MakeList(area, "ComboStorePalette", palettes, {kPaletteLeft, 960, kPaletteWidth, 315});
  c.storeInPalette = MakeButton(area, "CommStorePalette", "STORE in Palette",
                                {kPaletteLeft, 1320, kPaletteWidth, 600}, colour::Orange);
  c.readFromPalette = MakeButton(area, "CmdReadPalette", "  READ   from Palette",
                                 {kPaletteLeft, 4440, kPaletteWidth, 600}, colour::Orange);
  c.readPaletteList =
      MakeList(area, "ComboReadPalette", palettes, {kPaletteLeft, 5100, kPaletteWidth, 315});
  for (QComboBox* list : {c.storePaletteList, c.readPaletteList}) {
    list->setCurrentIndex(0);
    SetBackColour(*list, colour::PaletteList);
  }
  // MakeButton reads its caption as Latin-1, which has no ellipsis character, so this button and
  // the next start empty and get their text from UTF-8 afterwards.
  c.history = MakeButton(area, "CmdHistory", "", {kPaletteLeft, 5880, kPaletteWidth, 480},
                         colour::PaletteList);
  c.history->SetCaption(QString::fromUtf8("History\u2026"));
  c.plan = MakeButton(area, "CmdPlan", "", {kPaletteLeft, 6480, kPaletteWidth, 480},
                      colour::PaletteList);
  c.plan->SetCaption(QString::fromUtf8("Plan\u2026"));
  c.plan->setToolTip(QStringLiteral(
      "Commission a ward: a plan of rooms, each stored in turn from a template, with a report"));
}

}  // namespace

// Expects an area whose zoom property, if it has one, is already set. The pointers handed back do
// not own the widgets and are valid only as long as the area keeps them.
WindowControls BuildControls(QWidget& area) {
  WindowControls c;
  BuildTopBand(area, c);
  BuildAreaLabels(area, Area::Yellow);
  BuildAreaLabels(area, Area::Green);
  BuildCentreLabels(area);
  BuildCommandButtons(area, c);
  // Each field gets a control on both sides, stored under its id, so one id finds the Yellow value
  // and its Green partner.
  for (const auto& field : Fields()) {
    const int id = static_cast<int>(field.id);
    c.yellow[id] = MakeFieldControl(area, Area::Yellow, field);
    c.green[id] = MakeFieldControl(area, Area::Green, field);
  }
  // The Green maintenance number takes values only from Copy & Paste or a
  // palette; its text is drawn in the cell colour of its neighbours.
  QWidget* maintenance = c.green[static_cast<int>(UnitField(UnitMember::MaintenancePhNr))];
  // Has to follow the loop above, which creates this box enabled, as it does the other Green edit
  // boxes.
  maintenance->setEnabled(false);
  SetTextColour(*maintenance, colour::GreenCell);
  // Under the Green Area: how many of its fields the unit does not hold.
  c.differences = Place(new QLabel(&area), {8040, 12030, 5880, 300}, "LabelDifferences");
  c.differences->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Last, so that the band lies above every control: a repaint of the band
  // then has no control above it to look through.
  BuildIndicators(area, c);

  // Names for screen readers and for tools that drive the window, where a
  // control has no caption of its own to be read by.
  const std::pair<QWidget*, const char*> spoken[] = {
      {c.portList, "COM port"},
      {c.deviceSoftVersion, "Device Soft Version"},
      {c.pcSoftVersion, "PC Soft Version"},
      {c.storePaletteList, "Palette to store in"},
      {c.readPaletteList, "Palette to read from"},
  };
  // The table copied the pointers when it was built, so a control added to it must have been
  // created before that point.
  for (const auto& [control, name] : spoken) control->setAccessibleName(QString::fromLatin1(name));
  // The two lines that report are named by what they say, as a label is, so
  // that their text is heard; what they are is their description.
  c.status->setAccessibleDescription(QStringLiteral("Status"));
  c.differences->setAccessibleDescription(QStringLiteral("Differences from the unit"));
  return c;
}

}  // namespace dialset
