// The real desktop: the answer Enter gives to a question.
#include <QApplication>
#include <QMessageBox>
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
