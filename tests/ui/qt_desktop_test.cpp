// The real desktop: job messages owned by the window yet leaving it usable, the answer Enter
// gives to a question, and Qt's own texts in Chinese.
#include "ui/qt_desktop.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "ui/translations.h"

using namespace quorvan;
using namespace quorvan::ui;

namespace {

// Runs `act` on the next modal dialog of this kind, once it is up.
template <class Dialog = QMessageBox, class Act>
void onModal(Act act) {
  // Parented to qApp so it outlives this call; it polls every 10 ms because the dialog only exists
  // once the caller has entered its modal loop, after onModal has returned.
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      // deleteLater rather than delete, because this lambda is running inside the timer's own
      // timeout signal.
      poll->deleteLater();
      act(*dialog);
    }
  });
  poll->start(10);
}

// Button captions as shown, without their keyboard mnemonic ("否(&N)" reads "否").
QStringList buttonTexts(const QWidget& dialog) {
  QStringList texts;
  for (auto* button : dialog.findChildren<QPushButton*>()) {
    // Only a trailing "(&X)" is stripped, so "否(&N)" reads "否" while a caption with an ampersand
    // elsewhere keeps it.
    texts << button->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
  }
  return texts;
}

}  // namespace

class QtDesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void jobMessagesStayAboveTheirWindow() {
    QWidget window;
    window.show();
    QtDesktop desktop;
    // Which box is which is not assumed, so a single OK click is checked through the sum of the
    // two counters.
    int dismissed[2] = {0, 0};
    desktop.showModelessMessage(&window, "导入完毕，总数：3 行！", MessageIcon::Information,
                                [&] { ++dismissed[0]; }, {});
    desktop.showModelessMessage(&window, "导出完毕！", MessageIcon::Information,
                                [&] { ++dismissed[1]; }, {});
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
    // dismissAll must close the box still open and call only its callback, leaving the one already
    // dismissed at 1.
    desktop.dismissAll();
    QCOMPARE(dismissed[0], 1);
    QCOMPARE(dismissed[1], 1);
    QVERIFY(window.findChildren<QMessageBox*>().isEmpty());
  }

  // The removed-lines message's "打开文件夹": a button beside OK that does its work and closes
  // the message like any answer.
  void aMessageActionIsASecondButton() {
    QWidget window;
    window.show();
    QtDesktop desktop;
    int dismissed = 0, pressed = 0;
    desktop.showModelessMessage(&window, "文件已经写出到 /tmp/x.txt", MessageIcon::Information,
                                [&] { ++dismissed; }, {"打开文件夹", [&] { ++pressed; }});
    const auto boxes = window.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    // The action's button and OK.
    QCOMPARE(boxes[0]->buttons().size(), 2);
    QAbstractButton* open = nullptr;
    for (QAbstractButton* button : boxes[0]->buttons()) {
      if (button->text() == "打开文件夹") open = button;
    }
    QVERIFY(open != nullptr);
    QVERIFY(boxes[0]->button(QMessageBox::Ok) != nullptr);
    // The action runs at once on the click; the dismissal arrives through events, hence the QTRY
    // wait.
    open->click();
    QCOMPARE(pressed, 1);
    QTRY_COMPARE(dismissed, 1);
    desktop.dismissAll();
    // A box already closed by its action must not be dismissed a second time.
    QCOMPARE(dismissed, 1);
  }

  void enterGivesThePreselectedAnswer() {
    QWidget window;
    QtDesktop desktop;
    // Both preselections are tried, so Return is shown to pick the preselected button rather than
    // always answering Yes.
    for (Answer preselected : {Answer::No, Answer::Yes}) {
      // Armed before askYesNo, which blocks in its modal loop until the key press answers it.
      onModal([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
      QCOMPARE(desktop.askYesNo(&window, "替换？", preselected), preselected == Answer::Yes);
    }
  }

  void qtsOwnTextsAreChinese() {
    if (!installChineseTranslations(*qApp)) QSKIP("Qt's Chinese translations are not installed");
    QMessageBox box(QMessageBox::Question, messageTitle(), "?",
                    QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList texts = buttonTexts(box);
    texts.sort();
    // Both lists are sorted because the order of a box's buttons follows the platform's button
    // layout.
    QStringList expected{"确定", "是", "否", "取消"};
    expected.sort();
    QCOMPARE(texts, expected);

    // The window's file dialogs: Qt's own, in Chinese, no column cut.
    QWidget window;
    QtDesktop desktop;
    QStringList seen;
    // Gathers button captions, labels and a "cut" mark for any column after the first not sized to
    // its contents, then rejects, so chooseFile gets no answer.
    onModal<QFileDialog>([&](QFileDialog& dialog) {
      seen = buttonTexts(dialog);
      for (auto* label : dialog.findChildren<QLabel*>()) seen << label->text();
      QHeaderView* columns = dialog.findChild<QTreeView*>("treeView")->header();
      for (int column = 1; column < columns->count(); ++column) {
        if (columns->sectionResizeMode(column) != QHeaderView::ResizeToContents) seen << "cut";
      }
      dialog.reject();
    });
    QCOMPARE(desktop.chooseFile(&window, {true, "文本文件 .txt (*.txt)", {}, {}}), std::nullopt);
    // "文件名称(&N)：" is matched whole because it comes from a label, where buttonTexts strips no
    // mnemonic.
    QVERIFY2(seen.contains("保存") && seen.contains("取消") && seen.contains("文件名称(&N)：") &&
                 !seen.contains("cut"),
             qPrintable(seen.join('|')));
  }
};

QTEST_MAIN(QtDesktopTest)
#include "qt_desktop_test.moc"
