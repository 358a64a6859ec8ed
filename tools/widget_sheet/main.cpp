// Renders every operator widget in each of its states into one PNG, so a
// reviewer sees them all at once: widget_sheet OUT.png (offscreen platform).
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "widgets/art.h"
#include "widgets/batt_status.h"
#include "widgets/color_face_button.h"
#include "widgets/color_str_ctl.h"
#include "widgets/color_text_ctl.h"
#include "widgets/edit_dbl.h"
#include "widgets/edit_long.h"
#include "widgets/font_store.h"
#include "widgets/image_button.h"
#include "widgets/mini_dbg_info.h"
#include "widgets/mmt_img_button.h"
#include "widgets/sprite_draw.h"
#include "widgets/sta_depth.h"
#include "widgets/sta_gnd_unit.h"
#include "widgets/sta_speed.h"
#include "widgets/unit_color_cb.h"

namespace {

// Every caller dereferences the result and hands it to setFont, which keeps its own copy of the
// font.
const QFont* Font(int tenths, const char* face, bool bold) {
  return CFontStore::GetFont(nullptr, ScaledPointSize(tenths), QString::fromUtf8(face), bold);
}

// Lays widgets out left to right with a caption under each, row by row.
class CSheet {
 public:
  // The sheet only positions widgets. They are children of page, which Qt deletes together with
  // it.
  explicit CSheet(QWidget* page) : m_page(page) {}

  // A new row starts before the heading, so a section never shares a row with the previous
  // section. The title then moves the cursor down by its own height plus 6 pixels.
  void Section(const QString& title) {
    NewRow();
    auto* label = new QLabel(title, m_page);
    label->setFont(*Font(140, "MS UI Gothic", true));
    label->move(kMargin, m_y);
    label->adjustSize();
    m_y += label->height() + 6;
  }
  // Places `w` (already sized) at the cursor with its caption below.
  template <class W>
  W* Add(W* w, const QString& caption) {
    // Each widget gets at least 70 pixels of room for its caption. A widget that would cross the
    // right margin wraps first: at m_x 1400, a 100-wide widget would end at 1500, which is past
    // 1484, so it wraps.
    const int width = std::max(w->width(), 70);
    if (m_x + width > kPageWidth - kMargin) NewRow();
    w->move(m_x, m_y);
    auto* label = new QLabel(caption, m_page);
    label->setFont(*Font(90, "MS UI Gothic", false));
    label->adjustSize();
    label->move(m_x, m_y + w->height() + 3);
    // The row height is the tallest widget plus caption so far, and the next row starts 16 pixels
    // below it.
    m_rowHeight = std::max(m_rowHeight, w->height() + 3 + label->height());
    // The cursor advances by the wider of widget and caption plus an 18-pixel gap, so a long
    // caption does not run into the next widget.
    m_x += std::max(width, label->width()) + 18;
    return w;
  }
  // An empty row (height 0) leaves y where it is, so repeated calls, such as Section right after
  // NewRow, add no blank space.
  void NewRow() {
    if (m_rowHeight > 0) m_y += m_rowHeight + 16;
    m_x = kMargin;
    m_rowHeight = 0;
  }
  // Closes the open row so its height counts, then adds the bottom margin. It moves the cursor, so
  // it is called once after all widgets are placed.
  int Height() {
    NewRow();
    return m_y + kMargin;
  }

  static constexpr int kPageWidth = 1500;
  static constexpr int kMargin = 16;

 private:
  QWidget* m_page;
  int m_x = kMargin;
  int m_y = kMargin;
  int m_rowHeight = 0;
};

void Press(QAbstractButton* button) {
  // The press is aimed at the button's centre so it lands inside. Only a press is sent, with no
  // release, so the button is left in its held state when the page is drawn.
  const QPointF at(button->width() / 2.0, button->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &press);
}

// A sprite drawn over a background colour.
class CSpriteCell : public QWidget {
 public:
  // The cell is the sprite plus a 4-pixel border on each side, and paintEvent draws the sprite at
  // (4, 4) inside it.
  CSpriteCell(const QString& image, const QString& mask, QColor background, QWidget* parent)
      : QWidget(parent), m_background(background) {
    m_sprite.LoadSprite(image, mask);
    resize(m_sprite.Width() + 8, m_sprite.Height() + 8);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), m_background);
    m_sprite.DrawSprite(p, 4, 4);
  }

 private:
  CSpriteDraw m_sprite;
  QColor m_background;
};

// A plain picture at its own size.
class CPictureCell : public QWidget {
 public:
  CPictureCell(const QImage& image, QColor background, QWidget* parent)
      : QWidget(parent), m_image(image), m_background(background) {
    // The same 4-pixel border as the sprite cell. The image is drawn at its own size.
    resize(image.width() + 8, image.height() + 8);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), m_background);
    p.drawImage(4, 4, m_image);
  }

 private:
  QImage m_image;
  QColor m_background;
};

}  // namespace

int main(int argc, char** argv) {
  // A platform chosen in the environment is kept. Otherwise offscreen lets the sheet render with
  // no display. Exit codes: 2 for a wrong argument count, 1 when the PNG cannot be written, 0
  // otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: widget_sheet OUT.png\n");
    return 2;
  }
  CFontStore fonts;
  // The speed bar and debug panel are given this clock.
  CFakeClock clock(100000);
  const QColor form(240, 240, 240);
  const QColor band(0, 0, 192);

  // The displays read these while the page lives.
  std::vector<std::unique_ptr<SStaSource>> sources;
  QWidget page;
  page.setAutoFillBackground(true);
  QPalette palette = page.palette();
  palette.setColor(QPalette::Window, form);
  page.setPalette(palette);
  CSheet sheet(&page);

  // ---- momentary picture buttons --------------------------------------------
  sheet.Section(QStringLiteral("Momentary picture buttons: normal, pressed, disabled"));
  struct Mmt {
    const char* name;
    SMmtArt art;
  };
  for (const Mmt& m : {Mmt{"raise", art::kRaise}, Mmt{"stop", art::kStop}, Mmt{"lower", art::kLower},
                       Mmt{"level up", art::kLevelUp}, Mmt{"level down", art::kLevelDown},
                       Mmt{"snapshot", art::kSnap}}) {
    // Three cells per picture: state 0 is left normal, state 1 gets a synthetic press and state 2
    // is disabled.
    for (int state = 0; state < 3; ++state) {
      auto* b = new CMmtImgButton(&page);
      b->AttachSprites(0, 0, m.art);
      if (state == 1) Press(b);
      if (state == 2) b->setEnabled(false);
      sheet.Add(b, QStringLiteral("%1 %2").arg(m.name, state == 0 ? "normal" : state == 1 ? "pressed" : "disabled"));
    }
  }

  // ---- sprites and pictures -------------------------------------------------
  sheet.Section(QStringLiteral("Sprites and pictures"));
  for (bool running : {false, true}) {
    auto* cell = new CSpriteCell(running ? art::kRunRunning : art::kRunIdle, art::kRunMask, form, &page);
    auto* depth = new CColorStrCtl(QStringLiteral("1.234 m "), Qt::AlignRight | Qt::AlignVCenter, cell);
    // The depth text is a child of the sprite cell, offset 9 pixels beyond the cell's 4-pixel
    // border.
    depth->setGeometry(4 + 9, 4 + 9, 225, 43);
    depth->SetCtlFont(Font(280, "Arial", true));
    depth->Prepare();
    sheet.Add(cell, running ? QStringLiteral("run frame, run going") : QStringLiteral("run frame, no run"));
  }
  sheet.Add(new CSpriteCell(art::kLogo, art::kLogoMask, band, &page), QStringLiteral("logo on the band"));
  sheet.Add(new CSpriteCell(art::kLogo, art::kLogoMask, QColor(0x5F, 0x5F, 0x5F), &page),
            QStringLiteral("logo, inactive"));
  for (const auto& [path, name] : {std::pair{art::kRodRaising, "rod raising"}, std::pair{art::kRodLowering, "rod lowering"},
                                   std::pair{art::kRodRest, "rod at rest"}}) {
    sheet.Add(new CPictureCell(RenderArt(path), form, &page), QString::fromUtf8(name));
  }

  // ---- battery --------------------------------------------------------------
  sheet.Section(QStringLiteral("Battery gauge (on the title band)"));
  struct Batt {
    PowerStatus power;
    bool grey;
    const char* name;
  };
  for (const Batt& b : {Batt{{1, 80}, false, "mains 80 %"}, Batt{{0, 5}, false, "battery 5 %"},
                        Batt{{0, 25}, false, "battery 25 %"}, Batt{{0, 50}, false, "battery 50 %"},
                        Batt{{0, 100}, true, "battery 100 %, grey strip"}, Batt{{0, 0}, true, "battery 0 %"},
                        Batt{{0, 255}, true, "unknown charge"}, Batt{{255, 60}, true, "unknown mains"}}) {
    auto* holder = new QWidget(&page);
    holder->setAutoFillBackground(true);
    QPalette bp = holder->palette();
    bp.setColor(QPalette::Window, band);
    holder->setPalette(bp);
    // The holder is the gauge's size plus 4 pixels on each side, painted in the band colour, with
    // the gauge placed at (4, 4).
    holder->resize(CBattStatus::kWidth + 8, CBattStatus::kHeight + 8);
    auto* gauge = new CBattStatus(holder);
    gauge->Place(4, 4);
    if (b.grey) gauge->SelectBackground();
    gauge->RenderGauge();
    gauge->UpdatePower(b.power);
    sheet.Add(holder, QString::fromUtf8(b.name));
  }

  // ---- status displays --------------------------------------------------------
  sheet.Section(QStringLiteral("Depth and ground-unit displays"));
  // Each call appends a new source and returns it, so every display reads inputs of its own.
  auto source = [&]() -> SStaSource& { return *sources.emplace_back(std::make_unique<SStaSource>()); };
  for (std::int32_t um : {0, 1234567, -1500, -2400000}) {
    auto* label = new CColorStrCtl(QStringLiteral("-888.888 m"), Qt::AlignRight | Qt::AlignVCenter, &page);
    label->resize(225, 43);
    label->SetCtlFont(Font(280, "Arial", true));
    label->Prepare();
    SStaSource& s = source();
    s.current.depth = um;
    CStaDepth depth(s, label);
    depth.Redraw();
    sheet.Add(label, QStringLiteral("depth %1 um").arg(um));
  }
  sheet.NewRow();
  struct Gnd {
    const char* name;
    std::function<void(SStaInputs&)> set;
  };
  // Each entry changes one thing in the common starting inputs set below, and "ready" changes
  // nothing, so each cell shows a single condition.
  const std::vector<Gnd> gnd = {
      {"link down", [](SStaInputs& i) { i.linkUp = false; }},
      {"not ready", [](SStaInputs& i) { i.ready = false; }},
      {"invalid", [](SStaInputs& i) { i.valid = false; }},
      {"stale", [](SStaInputs& i) { i.stale = true; }},
      {"sys bit 13", [](SStaInputs& i) { i.sys = 0x2100; }},
      {"sys bit 14", [](SStaInputs& i) { i.sys = 0x4100; }},
      {"sys bit 15", [](SStaInputs& i) { i.sys = 0x8000; }},
      {"winch bits (dev)", [](SStaInputs& i) { i.wch = 0x04; }},
      {"ready", [](SStaInputs&) {}},
  };
  for (const Gnd& g : gnd) {
    auto* label = new CColorStrCtl(QStringLiteral("制御装置"), Qt::AlignCenter, &page);
    label->resize(108, 24);
    label->SetCtlFont(Font(120, "MS UI Gothic", false));
    label->Prepare();
    SStaSource& s = source();
    // Every cell starts from the same complete set of inputs before its entry's lambda is applied.
    s.current = SStaInputs{0, 0, 0, 0, 0, true, true, true, false};
    g.set(s.current);
    CStaGndUnit unit(s, label, true);
    unit.Redraw();
    sheet.Add(label, QString::fromUtf8(g.name));
  }

  sheet.Section(QStringLiteral("Rod speed, speed bar (run mode, warning at 80 %; idle: motor) and motor speed"));
  struct Bar {
    bool run;
    std::int32_t umPerS;
    std::int16_t rpm;
    const char* name;
  };
  // The captions give the percentage of the 40000 full scale set below: 20000 is 50 %, 34000 is 85
  // % (past the 80 % warning) and 400000 is 1000 %.
  for (const Bar& b : {Bar{true, 0, 0, "run 0 %"}, Bar{true, 20000, 0, "run 50 %"}, Bar{true, 34000, 0, "run 85 %"},
                       Bar{true, 40000, 0, "run 100 %"}, Bar{true, 400000, 0, "run 1000 %"},
                       Bar{false, 0, 0, "idle, motor stopped"}, Bar{false, 0, 5, "idle, 5 rpm"},
                       Bar{false, 0, -550, "idle, -550 rpm"}, Bar{false, 0, 1200, "idle, 1200 rpm"}}) {
    auto* box = new QWidget(&page);
    // The height stacks the 39-pixel bar, two 31-pixel text rows and two 4-pixel gaps: 109 pixels,
    // matching the text rows at y 43 and y 78.
    box->resize(241, 39 + 4 + 31 + 4 + 31);
    SStaSource& s = source();
    s.current.motorRpm = b.rpm;
    s.current.speed = b.umPerS;
    auto* speedText = new CColorStrCtl(QStringLiteral("0 m/min"), Qt::AlignRight | Qt::AlignVCenter, box);
    speedText->setGeometry(45, 43, 151, 31);
    speedText->SetCtlFont(Font(160, "MS UI Gothic", true));
    speedText->Prepare();
    auto* motorText = new CColorStrCtl(QStringLiteral("8888 rpm"), Qt::AlignRight | Qt::AlignVCenter, box);
    motorText->setGeometry(65, 78, 111, 31);
    motorText->SetCtlFont(Font(160, "MS UI Gothic", true));
    motorText->Prepare();
    auto* bar = new CStaSpeed(s, clock, true, box);
    bar->setFont(*Font(160, "MS UI Gothic", true));
    bar->Bind(speedText, motorText);
    bar->PlaceBar(QRect(0, 0, 241, 39));
    bar->SetSpeedRange(40000, 80);  // 2.4 m/min full scale
    bar->SetRunMode(b.run);
    bar->Redraw();
    bar->PaintBar();
    bar->ShowMotorSpeed(true);
    sheet.Add(box, QString::fromUtf8(b.name));
  }
  auto* panel = new CMiniDbgInfo(clock, true, &page);
  panel->CreatePanel(200);
  panel->RefreshPanel(0x8123, 0x1C, 0x0042);
  sheet.Add(panel, QStringLiteral("debug panel (developer)"));

  // ---- face buttons -------------------------------------------------------------
  sheet.Section(QStringLiteral("Colour-face buttons: normal, checked, held, disabled; rod-move pair"));
  struct Face {
    const char* caption;
    int state;  // 0 normal, 1 checked, 2 held, 3 disabled
  };
  // Each caption takes one of the four states in turn.
  for (const Face& f : {Face{"高 速", 0}, Face{"低 速", 1}, Face{"微 速", 2}, Face{"計測", 3}}) {
    auto* b = new CColorFaceButton(QString::fromUtf8(f.caption), &page);
    b->resize(75, 32);
    b->setFont(*Font(160, "MS UI Gothic", false));
    b->SetSetOnly(true);
    b->SetDrawFocus(false);
    b->SetFaceColors(MakeColorRef(0, 85, 0), MakeColorRef(0, 255, 0));
    b->SetTextColors(MakeColorRef(224, 224, 224), 0);
    if (f.state == 1) b->SetCheck(true);
    if (f.state == 2) b->setDown(true);
    if (f.state == 3) b->setEnabled(false);
    // Indexed by state, so a state outside 0 to 3 would read past the array.
    const char* names[] = {"normal", "checked", "held", "disabled"};
    sheet.Add(b, QString::fromUtf8(names[f.state]));
  }
  // Each rod-move caption is drawn twice, unchecked and checked, each with its own face colour.
  for (const auto& [caption, face] : {std::pair{"引上", MakeColorRef(0, 192, 255)}, std::pair{"降下", MakeColorRef(255, 192, 0)}}) {
    for (bool checked : {false, true}) {
      auto* b = new CColorFaceButton(QString::fromUtf8(caption), &page);
      b->resize(75, 32);
      b->setFont(*Font(160, "MS UI Gothic", false));
      b->SetFaceColors(0xF0F0F0, face);
      b->SetCheck(checked);
      sheet.Add(b, checked ? QStringLiteral("rod move, checked") : QStringLiteral("rod move"));
    }
  }

  // ---- image buttons --------------------------------------------------------------
  sheet.Section(QStringLiteral("Picture buttons: normal, held, disabled (and one with the focus)"));
  for (const char* name : {"PENCIL", "ENTLBTN", "PRECMOV", "DEP_ZERO", "MOV_U", "MOV_D", "MOV_L", "MOV_R",
                           "CIR_REDU", "CIR_MAGN"}) {
    // DEP_ZERO gets 62x36, names beginning with CIR get 40x40 and the rest get 36x36.
    const QSize size = QString(name) == "DEP_ZERO" ? QSize(62, 36) : QString(name).startsWith("CIR") ? QSize(40, 40) : QSize(36, 36);
    for (int state = 0; state < 3; ++state) {
      auto* b = new CImageButton(QString::fromUtf8(name), &page);
      b->resize(size);
      if (state == 1) b->setDown(true);
      if (state == 2) b->setEnabled(false);
      // Only the first of the three states is captioned with the name. The held and disabled cells
      // get a one-space caption.
      sheet.Add(b, state == 0 ? QString::fromUtf8(name) : QStringLiteral(" "));
    }
  }
  auto* focused = new CImageButton(QStringLiteral("PENCIL"), &page);
  focused->resize(36, 36);
  focused->setFocus();
  sheet.Add(focused, QStringLiteral("with the focus"));
  // These captions carry a picture name, a letter and a text separated by commas. Those containing
  // ",D," or ",U," get a 90x60 cell, the rest 90x36.
  for (const char* caption : {"PENCIL,R,Edit", "PENCIL,L,編集", "CIR_REDU,D,縮小(F5)", "CIR_MAGN,U,拡大(F6)"}) {
    auto* b = new CImageButton(QString::fromUtf8(caption), &page);
    b->setFont(*Font(120, "MS UI Gothic", false));
    b->resize(QString(caption).contains(",D,") || QString(caption).contains(",U,") ? QSize(90, 60) : QSize(90, 36));
    sheet.Add(b, QString::fromUtf8(caption));
  }

  // ---- text, numeric and colour controls ------------------------------------------
  sheet.Section(QStringLiteral("Text, numeric and colour controls"));
  auto* position = new CColorTextCtl(QStringLiteral("[ 360 , 241 ] dia: 200"), &page, Qt::AlignCenter);
  position->setFont(*Font(110, "MS UI Gothic", false));
  position->resize(170, 22);
  sheet.Add(position, QStringLiteral("position text"));
  auto* depthEntry = new CEditDbl(&page);
  depthEntry->setFont(*Font(280, "Arial", true));
  depthEntry->resize(181, 43);
  depthEntry->SetValue(-1.25);
  sheet.Add(depthEntry, QStringLiteral("depth entry (%.3f)"));
  auto* diameter = new CEditLong(&page);
  diameter->setFont(*Font(160, "MS UI Gothic", false));
  diameter->resize(90, 28);
  diameter->SetValue(40);
  sheet.Add(diameter, QStringLiteral("whole number (%d)"));
  // Three lists, each showing a different current item.
  for (int index : {0, 4, 7}) {
    auto* colours = new CUnitColorCb(&page);
    colours->SetHeights(38, 38);
    colours->FillCircleColours();
    colours->setCurrentIndex(index);
    colours->resize(120, colours->sizeHint().height());
    sheet.Add(colours, QStringLiteral("colour list, item %1").arg(index));
  }
  // Eight rows of 38 pixels, one for each list item, are drawn straight through DrawItemContent,
  // so all items are visible at once.
  QImage swatches(100, 8 * 38, QImage::Format_RGB32);
  {
    // The block ends the painter before swatches is handed to the picture cell. A QPainter must
    // finish before its image is used elsewhere.
    CUnitColorCb list;
    list.FillCircleColours();
    swatches.fill(Qt::white);
    QPainter p(&swatches);
    for (int i = 0; i < 8; ++i) list.DrawItemContent(p, QRect(0, i * 38, 100, 38), i, false);
  }
  auto* items = new CPictureCell(swatches, form, &page);
  sheet.Add(items, QStringLiteral("its eight items"));

  // The page height is known only after every widget is placed, because Height closes the last
  // row.
  page.resize(CSheet::kPageWidth, sheet.Height());
  page.show();
  // Showing the page and processing events lets pending events run before the page is rendered
  // into the image.
  QApplication::processEvents();
  QImage image(page.size(), QImage::Format_RGB32);
  page.render(&image);
  // The path is decoded with the local 8-bit encoding, as command-line arguments are given.
  const bool saved = image.save(QString::fromLocal8Bit(argv[1]), "PNG");
  if (!saved) {
    std::fprintf(stderr, "widget_sheet: %s: cannot write\n", argv[1]);
    return 1;
  }
  return 0;
}
