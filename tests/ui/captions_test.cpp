// The captions of the operation group and of every settings page, as the window's font paints
// them: no edit box, button or other caption lies over a painted character, and no caption runs
// past its own control's edge. Measured on the painted pixels, so that it holds whatever the
// font and however a control draws its caption.
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <algorithm>
#include <vector>

#include "ops/operation_table.h"
#include "tests/ui/window_fixture.h"
#include "ui/program_font.h"
#include "ui/window_layout.h"

using namespace quorvan;
using namespace quorvan::testing;

namespace {

bool isCaptioned(const QWidget* widget) {
  return qobject_cast<const QLabel*>(widget) != nullptr ||
         qobject_cast<const QCheckBox*>(widget) != nullptr ||
         qobject_cast<const QRadioButton*>(widget) != nullptr;
}

// Where a check box or radio button draws its box or circle, in its own coordinates.
QRect indicatorRect(QWidget* widget) {
  QStyleOptionButton option;
  option.initFrom(widget);
  const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
  return widget->style()->subElementRect(
      radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, widget);
}

// The pixels of the caption the widget paints, in its own coordinates: what differs from its
// background, less a button's indicator.
std::vector<QPoint> captionInk(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
  const QRect indicator = isCaptioned(widget) && qobject_cast<QLabel*>(widget) == nullptr
                              ? indicatorRect(widget)
                              : QRect();
  std::vector<QPoint> ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != background && !indicator.contains(x, y)) ink.emplace_back(x, y);
    }
  }
  return ink;
}

// What a control paints in its group box, in the group box's coordinates: the whole place of
// an edit box, a button or a line; a caption's ink and a button's indicator.
std::vector<QRect> paintedAreas(QWidget* widget) {
  const QPoint at = widget->pos();
  if (!isCaptioned(widget)) return {widget->geometry()};
  std::vector<QRect> areas;
  for (const QPoint& dot : captionInk(widget)) areas.emplace_back(dot + at, QSize(1, 1));
  if (qobject_cast<QLabel*>(widget) == nullptr)
    areas.push_back(indicatorRect(widget).translated(at));
  return areas;
}

struct Covered {
  QString caption;
  QString by;
  int x;  // in the group box
};

// The first painted dot of each caption that another control of the group box paints over.
std::vector<Covered> coveredCaptions(QGroupBox& group) {
  const QList<QWidget*> controls = group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  std::vector<std::vector<QRect>> areas;
  for (QWidget* control : controls) areas.push_back(paintedAreas(control));
  std::vector<Covered> covered;
  for (QWidget* captioned : controls) {
    if (!isCaptioned(captioned)) continue;
    std::vector<QPoint> ink = captionInk(captioned);
    // Leftmost first: the first character covered is the one to report.
    std::stable_sort(ink.begin(), ink.end(),
                     [](const QPoint& a, const QPoint& b) { return a.x() < b.x(); });
    bool found = false;
    for (const QPoint& dot : ink) {
      const QPoint at = dot + captioned->pos();
      for (qsizetype i = 0; i < controls.size() && !found; ++i) {
        if (controls[i] == captioned) continue;
        if (std::any_of(areas[size_t(i)].begin(), areas[size_t(i)].end(),
                        [&](const QRect& area) { return area.contains(at); })) {
          covered.push_back({captioned->objectName(), controls[i]->objectName(), at.x()});
          found = true;
        }
      }
      if (found) break;
    }
  }
  return covered;
}

// Whether the caption, painted with room to spare, stays inside the control's own place: a
// wrapped label within its height, any other caption within its width.
QString cutCaption(QWidget* widget) {
  auto* label = qobject_cast<QLabel*>(widget);
  const bool wrapped = label != nullptr && label->wordWrap();
  const QSize own = widget->size();
  widget->resize(wrapped ? QSize(own.width(), own.height() + 200)
                         : QSize(own.width() + 400, own.height()));
  const std::vector<QPoint> ink = captionInk(widget);
  widget->resize(own);
  for (const QPoint& dot : ink) {
    if (wrapped ? dot.y() >= own.height() : dot.x() >= own.width())
      return QStringLiteral("%1 painted at %2")
          .arg(widget->objectName())
          .arg(wrapped ? dot.y() : dot.x());
  }
  return {};
}

}  // namespace

class CaptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const auto& families = ui::programFontFamilies();
    if (std::none_of(families.begin(), families.end(),
                     [](const QString& family) { return QFontDatabase::hasFamily(family); }))
      QSKIP("none of the window's font families is installed");
  }

  void noCaptionIsCoveredOrCut_data() {
    QTest::addColumn<int>("page");  // -1: the operation group
    QTest::newRow("operation group") << -1;
    for (int page = 0; page < ui::pageCount(); ++page)
      QTest::newRow(qPrintable(QStringLiteral("page %1").arg(page))) << page;
  }

  void noCaptionIsCoveredOrCut() {
    QFETCH(int, page);
    WindowFixture f;
    f.window->show();
    QGroupBox* group = nullptr;
    if (page < 0) {
      group = f.window->control<QGroupBox>("分组框1");
    } else {
      f.window->showSettingsPage(page);
      group = f.window->control<QStackedWidget>("选择夹2")->widget(page)->findChild<QGroupBox*>();
    }
    QVERIFY(group != nullptr);
    // However a caption is drawn, the control reports the table's text.
    for (const ControlSpec& placed :
         page < 0 ? ui::operationGroupControls() : ui::pageControls(page)) {
      const QWidget* control = f.window->control(placed.formName);
      if (const auto* label = qobject_cast<const QLabel*>(control))
        QCOMPARE(label->text(), QString::fromUtf8(placed.caption));
      if (const auto* box = qobject_cast<const QCheckBox*>(control))
        QCOMPARE(box->text(), QString::fromUtf8(placed.caption));
    }
    QStringList faults;
    for (const Covered& c : coveredCaptions(*group))
      faults << QStringLiteral("%1 covered by %2 at %3").arg(c.caption, c.by).arg(c.x);
    for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!isCaptioned(control)) continue;
      // A caption that paints nothing here would pass unseen.
      if (captionInk(control).empty()) faults << control->objectName() + " paints nothing";
      if (const QString cut = cutCaption(control); !cut.isEmpty()) faults << cut + " (cut)";
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
  }

  // A click on the last character drawn ticks a check box, wherever its caption put it.
  void clickOnTheLastCharacterTicks() {
    WindowFixture f;
    f.window->show();
    for (int page = 0; page < ui::pageCount(); ++page) {
      f.window->showSettingsPage(page);
      for (const ControlSpec& placed : ui::pageControls(page)) {
        auto* box = f.window->control<QCheckBox>(placed.formName);
        if (box == nullptr || !box->isEnabled()) continue;
        const std::vector<QPoint> ink = captionInk(box);
        QVERIFY(!ink.empty());
        const int last = std::max_element(ink.begin(), ink.end(), [](QPoint a, QPoint b) {
                           return a.x() < b.x();
                         })->x();
        const bool before = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(last, box->height() / 2));
        QVERIFY2(box->isChecked() != before, placed.formName.data());
      }
    }
  }
};

QTEST_MAIN(CaptionsTest)
#include "captions_test.moc"
