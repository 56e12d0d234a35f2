// The mobile page says which carrier table is in force, and the filter uses carriers.txt of the
// user's data folder when it is there, without any control of the page moving.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>

#include "ops/carrier_table_file.h"
#include "ops/mobile_filter.h"
#include "tests/support/files.h"
#include "tests/ui/window_fixture.h"

using namespace quorvan;
using namespace quorvan::testing;

class CarrierTablePageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    folder_ = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(QDir().mkpath(folder_));
    QFile::remove(tableFile());
  }
  void cleanupTestCase() { QFile::remove(tableFile()); }

  void thePageNamesTheTableInForceAndTheFilterUsesIt() {
    WindowFixture f;
    TempDir dir;
    writeFile(dir.file("in.txt"), "13800138000\r\n19500000000\r\n");
    QVERIFY(f.import(QString::fromStdString(dir.file("in.txt"))));
    auto* label = f.window->control<QLabel>(kCarrierTableLabel);
    QVERIFY(label != nullptr);
    const QRect place = label->geometry();
    const QString builtIn = QString::fromUtf8(kBuiltInTableCaption);

    f.click(kFilterMobileNumbersOperation.radio.formName);
    QCOMPARE(label->text(), builtIn);

    // The user's table, seen when the page is shown again and read when the filter starts.
    writeFile(tableFile().toStdString(), "# mine\r\n195,移动\r\n");
    f.click("单选框1");
    f.click(kFilterMobileNumbersOperation.radio.formName);
    QCOMPARE(label->text(), QString("号段表：用户文件 carriers.txt"));
    QCOMPARE(label->geometry(), place);
    f.box("编辑框1")->setText(",");
    f.box(kMobileColumnBox)->setText("1");
    f.button(kKeepMobileBox)->setChecked(true);
    f.click("按钮3");
    QTRY_VERIFY(f.idle());
    QCOMPARE(linesOf(f.state.store.workingLines), std::vector<std::string>{"19500000000"});

    // A bad line refuses the filter, naming the file and the line; nothing changes.
    writeFile(tableFile().toStdString(), "195,移动\r\n196,unicom\r\n");
    f.click("按钮3");
    QTRY_VERIFY(f.idle());
    QCOMPARE(f.desktop.texts().back(),
             QString("注意：号段表有误，数据未改变！\n%1 第 2 行：“unicom”不是运营商：只能是移动、"
                     "联通、电信或其他")
                 .arg(tableFile()));
    QCOMPARE(linesOf(f.state.store.workingLines), std::vector<std::string>{"19500000000"});

    // Gone again: the built-in table.
    QFile::remove(tableFile());
    f.click("单选框1");
    f.click(kFilterMobileNumbersOperation.radio.formName);
    QCOMPARE(label->text(), builtIn);
  }

 private:
  QString tableFile() const { return folder_ + "/carriers.txt"; }
  QString folder_;
};

QTEST_MAIN(CarrierTablePageTest)
#include "carrier_table_page_test.moc"
