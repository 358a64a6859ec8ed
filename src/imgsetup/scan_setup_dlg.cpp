/*
 * Runs the scan setup window: its controls hand circle commands to CScanSetupCtl, and Compose
 * layers the ring made from the newest frame, the optional crosshair and the circle into the
 * picture. Work on the parameter unit goes through OnLink or LinkCall and may not run; when it
 * does not, the previous look is kept or restored. While open, the dialog holds the view's live
 * frames and status updates, and reject releases them.
 */
#include "imgsetup/scan_setup_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSignalBlocker>
#include <cstring>
#include <span>

#include "device/link_state.h"
#include "device/unit_usb_cap.h"
#include "device/unit_usb_prm.h"
#include "imaging/dib_qimage.h"
#include "imaging/frame_to_ring_bitmap.h"
#include "imgsetup/signal_setup_dlg.h"
#include "platform/command_ids.h"
#include "platform/karvo_doc.h"
#include "platform/keyboard_back.h"
#include "screen/accelerator_table.h"
#include "screen/view_dialog_host.h"
#include "service/command_button.h"
#include "service/dialog_units.h"
#include "widgets/color.h"
#include "widgets/color_face_button.h"
#include "widgets/color_text_ctl.h"
#include "widgets/font_store.h"
#include "widgets/image_button.h"
#include "widgets/unit_color_cb.h"

namespace {

// Settings come from the document's ApOpt record; with no document the SScanSettings defaults
// apply (thickness 3, steps 5), which select list indexes 2 and 4.
SScanSettings FromDocument(const CKarvoDoc* doc) {
  SScanSettings s;
  if (doc == nullptr) return s;
  const SApOpt& o = doc->ApOpt();
  return SScanSettings{o.spdWarnLvl, o.splLnColor, o.splLnThick, o.splMoveStep, o.splSizeStep};
}

}  // namespace

// The 640 x 482 picture where the placeholder was; it shows what Compose made.
class CScanSetupDlg::CPictureArea final : public QWidget {
 public:
  CPictureArea(CScanSetupDlg& dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog) {
    setObjectName(ControlName(kPicture));
    setFixedSize(kPictureWidth, kPictureHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (m_dialog.m_picture.HasImage()) painter.drawImage(0, 0, m_dialog.m_picture.Surface());
    else painter.fillRect(rect(), Qt::black);
  }

 private:
  CScanSetupDlg& m_dialog;
};

CScanSetupDlg::CScanSetupDlg(SServiceLink link, IViewDialogHost& host, CKarvoDoc* doc, bool developer,
                             QWidget* parent)
    : QDialog(parent),
      m_link(link),
      m_host(host),
      m_doc(doc),
      m_ctl(link.prm, link.link),
      m_takeover(host, *this) {
  setObjectName(QStringLiteral("CScanSetupDlg"));
  setWindowTitle(QStringLiteral("Scan setup"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFont(*CFontStore::GetFont(this, 120, QStringLiteral("MS UI Gothic"), false));
  // The default signal setup runs modally with the link's executor and then hands the keyboard
  // back to this dialog; SetSignalSetup can replace it.
  m_signalSetup = [exec = link.exec](QWidget* parent, CUnitUsbPrm& prm) {
    CSignalSetupDlg dialog(prm, parent, exec);
    dialog.exec();
    GiveKeyboardBack(parent);
  };
  // BuildControls must run before Open, which sets the lists, the check box and the confirm button
  // that BuildControls creates.
  BuildControls(developer);
  resize(sizeHint().expandedTo(DialogUnitsToPixels(font(), 312, 219)));
  Open();
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  // F5, F6 and the arrow keys send the same command ids as the buttons, so keys and clicks take
  // one path through OnCommand.
  m_keys = new CAcceleratorFilter(this,
                                  CAcceleratorTable({{Qt::Key_F5, none, kReduce},
                                                     {Qt::Key_F6, none, kEnlarge},
                                                     {Qt::Key_Up, none, kUp},
                                                     {Qt::Key_Down, none, kDown},
                                                     {Qt::Key_Left, none, kLeft},
                                                     {Qt::Key_Right, none, kRight}}),
                                  [this](CommandId command) { OnCommand(static_cast<int>(command)); });
}

CScanSetupDlg::~CScanSetupDlg() = default;

// Without a service link there is nothing to set up and no dialog is shown; otherwise exec blocks
// until the dialog closes.
void CScanSetupDlg::Run(QWidget* parent, IViewDialogHost& host, CKarvoDoc* doc, bool developer) {
  const SServiceLink* link = host.ServiceLink();
  if (link == nullptr) return;
  CScanSetupDlg dialog(*link, host, doc, developer, parent);
  dialog.exec();
}

void CScanSetupDlg::BuildControls(bool developer) {
  auto connectClick = [this](QAbstractButton* b, int control) {
    b->setObjectName(ControlName(control));
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QAbstractButton::clicked, this, [this, control] { OnCommand(control); });
    return b;
  };
  auto imageButton = [&](const char* image, int control, int size) {
    auto* b = new CImageButton(QString::fromLatin1(image), this);
    b->setFixedSize(size + 8, size + 8);
    b->setAutoRepeat(true);
    return connectClick(b, control);
  };

  auto* outer = new QHBoxLayout(this);
  m_area = new CPictureArea(*this, this);
  outer->addWidget(m_area, 0, Qt::AlignTop);
  auto* side = new QVBoxLayout;
  outer->addLayout(side);

  // The cross of move buttons.
  auto* moves = new QGridLayout;
  moves->addWidget(imageButton("MOV_U", kUp, 24), 0, 1);
  moves->addWidget(imageButton("MOV_L", kLeft, 24), 1, 0);
  moves->addWidget(imageButton("MOV_R", kRight, 24), 1, 2);
  moves->addWidget(imageButton("MOV_D", kDown, 24), 2, 1);
  side->addLayout(moves);

  auto* sizes = new QGridLayout;
  sizes->addWidget(imageButton("CIR_REDU", kReduce, 28), 0, 0, Qt::AlignHCenter);
  sizes->addWidget(imageButton("CIR_MAGN", kEnlarge, 28), 0, 1, Qt::AlignHCenter);
  sizes->addWidget(new QLabel(tr("縮小(F5)"), this), 1, 0, Qt::AlignHCenter);
  sizes->addWidget(new QLabel(tr("拡大(F6)"), this), 1, 1, Qt::AlignHCenter);
  side->addLayout(sizes);

  m_confirm = new CColorFaceButton(tr("確定"), this);
  m_confirm->setMinimumHeight(40);
  connectClick(m_confirm, kConfirm);
  side->addWidget(m_confirm);

  m_colours = new CUnitColorCb(this);
  m_colours->setObjectName(ControlName(kColour));
  m_colours->SetHeights(38, 38);
  m_colours->FillCircleColours();
  m_colours->setCurrentIndex(0);
  side->addWidget(m_colours);

  m_crosshairBox = new QCheckBox(tr("十字線"), this);
  m_crosshairBox->setObjectName(ControlName(kCrosshair));
  m_crosshairBox->setFocusPolicy(Qt::NoFocus);
  connect(m_crosshairBox, &QCheckBox::clicked, this, [this] { OnCommand(kCrosshair); });
  side->addWidget(m_crosshairBox);

  const auto onCommand = [this](int command) { OnCommand(command); };
  QPushButton* signal = CommandButton(this, kSignal, tr("信号設定"), onCommand);
  signal->setFocusPolicy(Qt::NoFocus);
  signal->setVisible(developer);
  side->addWidget(signal);

  m_position = new CColorTextCtl(QStringLiteral("(888:888) dia 888"), this, Qt::AlignCenter);
  m_position->setObjectName(ControlName(kPosition));
  m_position->setFont(*CFontStore::GetFont(this, 110, QStringLiteral("MS UI Gothic"), false));
  m_position->setVisible(developer);
  side->addWidget(m_position);

  auto* steps = new QGridLayout;
  auto stepCombo = [&](int row, const QString& label, int control, int items) {
    auto* text = new QLabel(label, this);
    auto* combo = new QComboBox(this);
    combo->setObjectName(ControlName(control));
    // The items hold 1..n, so list index i stands for the value i + 1, the same mapping that
    // SelectThicknessItem, SelectMoveStepItem and SelectSizeStepItem use.
    for (int i = 1; i <= items; ++i) combo->addItem(QString::number(i));
    text->setVisible(developer);
    combo->setVisible(developer);
    steps->addWidget(text, row, 0);
    steps->addWidget(combo, row, 1);
    return combo;
  };
  m_thickness = stepCombo(0, tr("線太さ"), kThickness, 3);
  m_moveStep = stepCombo(1, tr("移動量"), kMoveStep, 5);
  m_sizeStep = stepCombo(2, tr("サイズ変更量"), kSizeStep, 5);
  side->addLayout(steps);
  side->addStretch(1);

  side->addWidget(CommandButton(this, kClose, tr("閉じる"), onCommand));
}

void CScanSetupDlg::Open() {
  // Both images start black, so the picture stays black until a frame reaches the ring.
  if (m_ring.Create(kPictureWidth, kPictureHeight)) m_ring.Fill(0);
  if (m_picture.Create(kPictureWidth, kPictureHeight)) m_picture.Section().Fill(0);

  const SScanSettings settings = FromDocument(m_doc);
  int colourIndex = 0;
  bool unitReady = false;
  // Not run: the dialog opens as for a unit that is not ready, with the circle it would have.
  OnLink([&] {
    // Opening reads the parameter unit's circle and colour record, so it runs inside OnLink.
    m_ctl.Open(settings);
    colourIndex = m_ctl.ColourIndex();
    m_colourItem = m_ctl.ColourItem();
    unitReady = m_link.link.unitReady;
  });
  ShowConfirmColours();
  ShowPosition();

  const SScanSettings& s = m_ctl.Settings();
  m_circle.SetThickness(s.splLnThick, false);
  m_circle.SetDisplay(SmplCirRect{0, 0, kPictureWidth, kPictureHeight}, kPictureWidth / 2, kPictureHeight / 2);
  m_circle.SetColour(colourIndex);
  m_circle.Place(m_ctl.Working());
  m_colours->setCurrentIndex(m_colourItem);
  m_crosshair = false;
  m_crosshairBox->setChecked(false);
  m_thickness->setCurrentIndex(s.splLnThick - 1);
  m_moveStep->setCurrentIndex(s.splMoveStep - 1);
  m_sizeStep->setCurrentIndex(s.splSizeStep - 1);
  // The handlers are connected only after the lists have their first indexes, so setting those
  // indexes above calls no handler and saves nothing.
  connect(m_colours, &QComboBox::currentIndexChanged, this, &CScanSetupDlg::OnColour);
  connect(m_thickness, &QComboBox::currentIndexChanged, this, [this](int i) { OnStepChoice(kThickness, i); });
  connect(m_moveStep, &QComboBox::currentIndexChanged, this, [this](int i) { OnStepChoice(kMoveStep, i); });
  connect(m_sizeStep, &QComboBox::currentIndexChanged, this, [this](int i) { OnStepChoice(kSizeStep, i); });

  if (unitReady) {
    // The buffer is made before TakeFrames, so it already exists when frames are taken over and
    // OnCapture copies into it.
    m_frame = std::make_unique<std::uint8_t[]>(CUnitUsbCap::kFrameBytes);
    m_takeover.TakeFrames();
    m_takeover.TakeStatus();
  }
  m_opening = false;
  Compose();
}

void CScanSetupDlg::ShowConfirmColours() {
  // A red face with yellow text marks a circle that differs from the confirmed one; repaint draws
  // the button at once.
  if (m_ctl.Modified()) {
    m_confirm->SetFaceColors(kModifiedFace, kModifiedFace);
    m_confirm->SetTextColors(kModifiedText, kModifiedText);
  } else {
    const ColorRef face = ToColorRef(palette().color(QPalette::Button));
    const ColorRef text = ToColorRef(palette().color(QPalette::ButtonText));
    m_confirm->SetFaceColors(face, face);
    m_confirm->SetTextColors(text, text);
  }
  m_confirm->repaint();
}

void CScanSetupDlg::ShowPosition() { m_position->setText(QString::fromStdString(m_ctl.PositionText())); }

void CScanSetupDlg::Compose() {
  if (!m_picture.HasImage()) return;
  QImage& surface = m_picture.Surface();
  {
    // The painter is scoped so it has finished with the surface before the area is asked to
    // repaint; the circle is drawn last, on top.
    QPainter painter(&surface);
    if (m_ring.HasImage()) painter.drawImage(0, 0, DibAsConstQImage(m_ring));
    if (m_crosshair) {
      const SmplCirParam& c = m_ctl.Working();
      painter.setPen(m_circle.ThinPen());
      // Columns scale x around 360 onto 640 pixels: x 460 gives 320 + 100 x 640 / 720 = 408. Rows
      // map one to one, because 482 / 2 is the 241 subtracted.
      const int column = kPictureWidth / 2 + (c.centreX - 360) * kPictureWidth / 720;
      const int row = kPictureHeight / 2 + (c.centreY - 241);
      painter.drawLine(column, 0, column, kPictureHeight);
      painter.drawLine(0, row, kPictureWidth, row);
    }
    m_circle.Draw(painter);
  }
  if (m_area != nullptr) m_area->update();
}

void CScanSetupDlg::AfterCircleChange() {
  // Runs after every move or size command, refused or not; the confirm button is repainted only
  // when EvaluateModified reports a flip.
  m_circle.Place(m_ctl.Working());
  if (m_ctl.EvaluateModified()) ShowConfirmColours();
  Compose();
  ShowPosition();
}

void CScanSetupDlg::OnCommand(int command) {
  // Moves and size changes touch only the controller's working circle, so they run directly;
  // confirm writes to the unit and therefore goes through LinkCall.
  switch (command) {
    case kClose: reject(); return;
    case kUp: m_ctl.MoveUp(); AfterCircleChange(); return;
    case kDown: m_ctl.MoveDown(); AfterCircleChange(); return;
    case kLeft: m_ctl.MoveLeft(); AfterCircleChange(); return;
    case kRight: m_ctl.MoveRight(); AfterCircleChange(); return;
    case kEnlarge: m_ctl.Enlarge(); AfterCircleChange(); return;
    case kReduce: m_ctl.Reduce(); AfterCircleChange(); return;
    case kConfirm:
      // A press toggles the button; it never stays down here.
      m_confirm->SetCheck(false);
      m_confirm->repaint();
      // Not run: not taken, as when the unit refused it.
      if (LinkCall(m_link.exec, false, [&] { return m_ctl.Confirm(); })) ShowConfirmColours();
      Compose();
      return;
    case kCrosshair:
      m_crosshair = m_crosshairBox->isChecked();
      Compose();
      return;
    case kSignal:
      if (m_signalSetup) m_signalSetup(this, m_link.prm);
      return;
    default: return;
  }
}

void CScanSetupDlg::OnColour(int item) {
  // The colour goes into the unit's colour record, so it is set through OnLink; the item, the
  // drawn colour and the saved settings change only once that work has run.
  if (m_opening) return;
  int colourIndex = 0;
  if (!OnLink([&] {
        m_ctl.SelectColourItem(item);
        colourIndex = m_ctl.ColourIndex();
      })) {
    // Not taken: the list shows the colour the circle keeps.
    const QSignalBlocker quiet(m_colours);
    m_colours->setCurrentIndex(m_colourItem);
    return;
  }
  m_colourItem = item;
  m_circle.SetColour(colourIndex);
  SaveSettings();
  Compose();
}

void CScanSetupDlg::OnStepChoice(int control, int item) {
  // item is -1 when a list loses its selection. Only the thickness changes the drawing, so only it
  // recomposes; the steps apply from the next move.
  if (m_opening || item < 0) return;
  switch (control) {
    case kThickness:
      m_ctl.SelectThicknessItem(item);
      m_circle.SetThickness(m_ctl.Settings().splLnThick, true);
      break;
    case kMoveStep: m_ctl.SelectMoveStepItem(item); break;
    case kSizeStep: m_ctl.SelectSizeStepItem(item); break;
    default: return;
  }
  SaveSettings();
  if (control == kThickness) Compose();
}

void CScanSetupDlg::SaveSettings() {
  // The whole ApOpt record is copied, so its other fields are saved unchanged. A failed save only
  // shows a message; the controller keeps the new values.
  if (m_doc == nullptr) return;
  const SScanSettings& s = m_ctl.Settings();
  SApOpt values = m_doc->ApOpt();
  values.spdWarnLvl = s.spdWarnLvl;
  values.splLnColor = s.splLnColor;
  values.splLnThick = s.splLnThick;
  values.splMoveStep = s.splMoveStep;
  values.splSizeStep = s.splSizeStep;
  if (!m_doc->SaveSettings(values))
    m_host.ShowMessage(this, tr("設定を保存できませんでした。"));
}

bool CScanSetupDlg::event(QEvent* event) {
  // Events for the takeover go to the status and capture handlers; anything DispatchTakenOver does
  // not consume falls through to QDialog.
  return DispatchTakenOver(event, [this] { OnStatusUpdate(); }, [this] { OnCapture(); }) || QDialog::event(event);
}

void CScanSetupDlg::OnStatusUpdate() {
  // m_inStatus keeps the handler from running again while it is in progress; taking a new circle
  // leaves the confirm button's colours as they were.
  if (m_inStatus || !m_takeover.HasStatus()) return;
  m_inStatus = true;
  if (LinkCall(m_link.exec, false, [&] { return m_ctl.OnStatus(); })) {
    m_circle.Place(m_ctl.Working());
    ShowPosition();
    Compose();
  }
  m_inStatus = false;
}

void CScanSetupDlg::OnCapture() {
  // The frame is copied inside OnLink and converted outside it, so the link's buffer is held only
  // for the memcpy; a null frame or a failed conversion leaves the picture unchanged.
  if (m_inFrame || !m_takeover.HasFrames()) return;
  m_inFrame = true;
  bool copied = false;
  OnLink([&] {
    const std::uint8_t* frame = m_link.cap.LatestFrame();
    copied = frame != nullptr;
    if (copied) std::memcpy(m_frame.get(), frame, CUnitUsbCap::kFrameBytes);
  });
  if (copied && m_ring.HasImage() &&
      FrameToRingBitmap(std::span<const std::uint8_t>(m_frame.get(), CUnitUsbCap::kFrameBytes), m_ring))
    Compose();
  m_inFrame = false;
}

void CScanSetupDlg::reject() {
  // An unconfirmed circle is dropped; nothing is sent.
  m_takeover.Release();
  QDialog::reject();
}
