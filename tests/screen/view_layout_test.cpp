// Where the main view's controls sit, in every service mode and language, on the screen
// the tests run on (1920 x 1080, and 1600 x 900, the least the program accepts, through
// ctest): nothing off the view or the screen, the command buttons inside their frame at the
// size of the other buttons, and no control over another or over the pictures.
#include <QFontInfo>
#include <QGroupBox>
#include <QScreen>
#include <QStringList>

#include "app/ui_language.h"
#include "view_fixture.h"

using namespace view_ctl;

namespace {

struct SLayoutCase {
  const char* name;
  int developer;
  int maintenance;
  const char* language;
};

// The screen's language is chosen before the view makes its controls.
class CLanguageChoice {
 public:
  explicit CLanguageChoice(const char* language) {
    QString error;
    installed = InstallUiLanguage(QString::fromLatin1(language), error);
  }
  ~CLanguageChoice() {
    QString error;
    InstallUiLanguage(QStringLiteral("ja"), error);
  }
  bool installed = false;
};

class ViewLayout : public ::testing::WithParamInterface<SLayoutCase>,
                   public CLanguageChoice,
                   public ViewFixture {
 protected:
  ViewLayout() : CLanguageChoice(GetParam().language) {}

  void SetUp() override {
    ASSERT_TRUE(installed) << GetParam().language;
    view->SetServiceModes(GetParam().developer, GetParam().maintenance);
    StartUp();
    TickMs(300);
  }
  QRect Place(int id) const { return view->Control(id)->geometry(); }
  bool Shown(const QWidget* widget) const { return widget->isVisibleTo(view); }
  int H() const { return frame->WindowRect().height() - 4; }

  // The shown controls of the view with a name for the messages.
  struct SPlaced {
    QString name;
    QRect where;
  };
  std::vector<SPlaced> ShownControls() const {
    std::vector<SPlaced> out;
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!Shown(child)) continue;
      const QString name = child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                                          : child->objectName();
      out.push_back({name, child->geometry()});
    }
    return out;
  }
  static std::string Where(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
  }
};

TEST_P(ViewLayout, NothingLiesOffTheViewOrTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_TRUE(screen.contains(frame->geometry())) << Where(frame->geometry());
  EXPECT_EQ(view->size(), frame->size());
  for (const SPlaced& control : ShownControls())
    EXPECT_TRUE(view->rect().contains(control.where))
        << control.name.toStdString() << " at " << Where(control.where) << " on a view of " << view->width();
}

TEST_P(ViewLayout, TheCommandButtonsSitInTheirFrameInTheButtonsFont) {
  const QRect commandFrame = Place(kCommandFrame);
  const int buttonPixels = QFontInfo(view->Control(kSpeedGroup)->font()).pixelSize();
  int shown = 0;
  for (int id : {kSetup, kViewRun, kRecordRun, kAux, kExit, kEncoderSetup, kFn}) {
    const QWidget* button = view->Control(id);
    if (!Shown(button)) continue;
    ++shown;
    EXPECT_TRUE(commandFrame.adjusted(4, 4, -4, -4).contains(button->geometry()))
        << id << " at " << Where(button->geometry()) << ", frame " << Where(commandFrame);
    EXPECT_EQ(QFontInfo(button->font()).pixelSize(), buttonPixels) << id << " \"" << view->ControlText(id).toStdString() << "\"";
  }
  const bool service = GetParam().developer != 0 || GetParam().maintenance != 0;
  EXPECT_EQ(shown, 4 + (GetParam().maintenance != 0 ? 1 : 0) + (GetParam().developer != 0 ? 1 : 0));
  // The frame reaches the developed image's right edge only when it has service buttons to hold.
  EXPECT_EQ(commandFrame.right(), service ? DevelopedArea(H()).right() : 396 + 858 - 1);
}

TEST_P(ViewLayout, NoControlLiesOverAnotherOrOverThePictures) {
  // Frames and group boxes hold controls; what touches one lies wholly inside it.
  const QStringList holders{QString::number(kSpeedGroup), QString::number(kCommandFrame)};
  const std::vector<SPlaced> all = ShownControls();
  std::vector<SPlaced> controls, frames;
  for (const SPlaced& c : all) (holders.contains(c.name) ? frames : controls).push_back(c);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(controls[i].where.intersects(controls[j].where))
          << controls[i].name.toStdString() << " " << Where(controls[i].where) << " and "
          << controls[j].name.toStdString() << " " << Where(controls[j].where);
    for (const SPlaced& holder : frames) {
      if (controls[i].where.intersects(holder.where)) {
        EXPECT_TRUE(holder.where.contains(controls[i].where))
            << controls[i].name.toStdString() << " " << Where(controls[i].where) << " half in "
            << holder.name.toStdString() << " " << Where(holder.where);
      }
    }
  }
  // The live picture and the developed image are painted, not controls: nothing covers them.
  const QRect pictures[] = {kLiveArea, DevelopedArea(H())};
  for (const SPlaced& c : all)
    for (const QRect& picture : pictures)
      EXPECT_FALSE(c.where.intersects(picture)) << c.name.toStdString() << " " << Where(c.where) << " over "
                                                << Where(picture);
}

const SLayoutCase kCases[] = {
    {"operator", 0, 0, "ja"},
    {"maintenance", 0, 1, "ja"},
    {"developer", 1, 1, "ja"},
    {"developerEnglish", 1, 1, "en"},
    {"maintenanceEnglish", 0, 1, "en"},
};
INSTANTIATE_TEST_SUITE_P(Modes, ViewLayout, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
