// The real desktop: job messages owned by the window yet leaving it usable, and the answer
// Enter gives to a question.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/qt_desktop.h"

using namespace quorvan;
using namespace quorvan::ui;

namespace {

// Runs `act` on the next modal message box, once it is up.
template <class Act>
void onModalBox(Act act) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      poll->deleteLater();
      act(*box);
    }
  });
  poll->start(10);
}

}  // namespace

class QtDesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void jobMessagesStayAboveTheirWindow() {
    QWidget window;
    window.show();
    QtDesktop desktop;
    int dismissed[2] = {0, 0};
    desktop.showModelessMessage(&window, "导入完毕，总数：3 行！", MessageIcon::Information,
                                [&] { ++dismissed[0]; });
    desktop.showModelessMessage(&window, "导出完毕！", MessageIcon::Information,
                                [&] { ++dismissed[1]; });
    const auto boxes = window.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 2);
    for (QMessageBox* box : boxes) {
      QVERIFY(box->isVisible());
      QVERIFY(box->isWindow());
      QCOMPARE(box->windowModality(), Qt::NonModal);
    }
    QCOMPARE(QApplication::activeModalWidget(), nullptr);  // the window stays usable
    boxes[0]->button(QMessageBox::Ok)->click();
    QTRY_COMPARE(dismissed[0] + dismissed[1], 1);
    desktop.dismissAll();
    QCOMPARE(dismissed[0], 1);
    QCOMPARE(dismissed[1], 1);
    QVERIFY(window.findChildren<QMessageBox*>().isEmpty());
  }

  void enterGivesThePreselectedAnswer() {
    QWidget window;
    QtDesktop desktop;
    for (Answer preselected : {Answer::No, Answer::Yes}) {
      onModalBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
      QCOMPARE(desktop.askYesNo(&window, "替换？", preselected), preselected == Answer::Yes);
    }
  }
};

QTEST_MAIN(QtDesktopTest)
#include "qt_desktop_test.moc"
