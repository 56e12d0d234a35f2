#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "core/columns.h"
#include "core/data_texts.h"
#include "core/duplicate_table.h"
#include "core/job_frame.h"
#include "core/job_runner.h"
#include "io/import_export.h"
#include "ops/carrier_table_file.h"
#include "ops/operation_table.h"
#include "platform/gbk.h"
#include "ui/about_window.h"
#include "ui/artwork.h"
#include "ui/desktop.h"
#include "ui/edit_filters.h"
#include "ui/links.h"
#include "ui/list_items.h"
#include "ui/program_font.h"
#include "ui/spaced_check_box.h"
#include "ui/virtual_list.h"

namespace quorvan::ui {
namespace {

QString fromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString fromGbk(TextView gbkText) {
  return QString::fromStdString(platform::gbkToUtf8Lossy(gbkText));
}

// A line as the user reads it: UTF-8 lines as they are (a byte that is not UTF-8 shows as U+FFFD).
QString textOfLine(TextView line, Encoding encoding) {
  if (encoding == Encoding::Utf8) return QString::fromUtf8(line.data(), qsizetype(line.size()));
  return fromGbk(line);
}

// A box for data texts takes every character: UTF-8 lines hold them all, and a job on GBK lines
// refuses a text that GBK cannot hold, with a message, when it starts.
void takesAnyCharacter(QLineEdit* box) {
  if (box != nullptr) box->setValidator(nullptr);
}

std::optional<Text> toGbk(const QString& text) { return platform::utf8ToGbk(text.toStdString()); }

// "description|pattern|description|pattern" (patterns joined by ";") in Qt's form,
// "description (pattern pattern);;...".
QString qtFilter(TextView gbkFilter) {
  const QStringList parts = fromGbk(gbkFilter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns));
  }
  return filters.join(QStringLiteral(";;"));
}

// The name of a page of "选择夹2": "空格", then the page's number.
QString pageName(int page) { return page == 0 ? QStringLiteral("空格") : QString::number(page); }

// A button whose caption is longer than the button is wide goes on over several lines, as
// "显示上一次被剔除数据" must.
class WrappingButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
  }
};

}  // namespace

// What the window does for its host, on the window thread.
class MainWindow::Side final : public WindowSide {
 public:
  explicit Side(MainWindow& window) : window_(window) {}

  // A data box's text that GBK cannot hold reads as empty; jobs read data boxes through
  // controlTextIn, and dispatch refuses a job whose texts its lines' encoding cannot hold.
  Text controlText(std::string_view formName) override {
    return controlTextIn(formName, Encoding::Gbk).value_or(Text());
  }
  std::optional<Text> controlTextIn(std::string_view formName, Encoding encoding) override {
    auto* box = window_.control<QLineEdit>(formName);
    if (box == nullptr) return Text();
    if (encoding == Encoding::Utf8) return box->text().toStdString();
    return toGbk(box->text());
  }
  bool isChecked(std::string_view formName) override {
    auto* button = window_.control<QAbstractButton>(formName);
    return button != nullptr && button->isChecked();
  }
  void setControlText(std::string_view formName, TextView text) override {
    if (auto* box = window_.control<QLineEdit>(formName)) box->setText(fromGbk(text));
    // A job says on its page what it used (the mobile filter, its carrier table).
    if (auto* label = window_.control<QLabel>(formName)) label->setText(fromGbk(text));
  }
  void setEnabled(std::string_view formName, bool enabled) override {
    if (QWidget* widget = window_.control(formName)) widget->setEnabled(enabled);
  }
  void setProgressBar(int32_t position) override {
    window_.progress_->setValue(std::clamp(position, 0, 100));
  }
  void clearItems() override { window_.list_->clearItems(); }
  void setItemCount(int32_t count) override { window_.list_->setItemCount(count); }
  void showMessage(TextView text, MessageIcon icon) override {
    window_.desktop_.showMessage(&window_, fromGbk(text), icon);
  }
  void showJobMessage(TextView text, MessageIcon icon, TextView folder,
                      std::function<void()> dismissed) override {
    MessageAction action;
    if (!folder.empty()) {
      action.label = QStringLiteral("打开文件夹");
      action.run = [&desktop = window_.desktop_, url = QUrl::fromLocalFile(fromGbk(folder))] {
        desktop.openUrl(url.toString());
      };
    }
    window_.desktop_.showModelessMessage(&window_, fromGbk(text), icon, std::move(dismissed),
                                         action);
  }
  std::optional<Text> chooseFile(const FileDialogRequest& request) override {
    return window_.runFileDialog(request, std::exchange(window_.pendingImport_, std::nullopt));
  }
  Text userDataFolder() override {
    // A folder the system's encoding cannot name in GBK is none.
    return toGbk(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .value_or(Text());
  }

 private:
  MainWindow& window_;
};

MainWindow::MainWindow(EngineState& state, Desktop& desktop)
    : state_(state),
      desktop_(desktop),
      side_(std::make_unique<Side>(*this)),
      host_(std::make_unique<WindowHost>(*side_)) {
  setWindowTitle(fromUtf8(kWindowTitle));
  setWindowIcon(windowIcon());
  setFont(programFont());
  move(50, 50);
  setFixedSize(kWindowWidth, kWindowHeight);
  buildListView();
  buildControls();
  buildMenu();
  initDuplicateTable(state_.duplicates);

  timer_ = new QTimer(this);
  timer_->setObjectName(fromUtf8(kProgressTimer));
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, &MainWindow::onProgressTimer);
  timer_->start();
}

MainWindow::~MainWindow() {
  // Jobs still running find the window gone: their calls return at once. host_ then waits
  // for them, before the objects they use are released.
  timer_->stop();
  host_->shutDown();
  desktop_.dismissAll();
  // A job thread is counted from before it starts until its last step, so none is missed.
  host_->waitForJobs([this] { return state_.gate.idle(); });
}

void MainWindow::buildListView() {
  list_ = new VirtualList();
  list_->create(this, kListPlace.x, kListPlace.y, kListPlace.width, kListPlace.height);
  list_->insertColumn(-1, QStringLiteral("ID"), 70);
  list_->insertColumn(-1, QStringLiteral("Data"), 1000);
  list_->setFullRowSelect(true, true);
  list_->setSingleSelection(true, true);
  list_->setRightClickHandler([this] { showListMenu(); });
  list_->setContextKeyHandler([this] { showListMenuAtSelection(); });
  // One local file at a time, as "导入" takes it, and not while a job runs.
  list_->setDropHandler(
      [this](const QList<QUrl>& urls) {
        return urls.size() == 1 && urls.front().isLocalFile() && !state_.gate.busy();
      },
      [this](const QList<QUrl>& urls) { importFile(urls.front().toLocalFile()); });
  list_->setItemTextHandler([this](ListItemRequest& request, char* buffer) {
    fillListItem(state_.store.workingLines, request, buffer, state_.store.encoding);
  });
}

void MainWindow::remember(QWidget* widget, std::string_view formName) {
  widget->setObjectName(fromUtf8(formName));
  controls_.emplace(std::string(formName), widget);
}

QWidget* MainWindow::control(std::string_view formName) const {
  auto found = controls_.find(formName);
  return found == controls_.end() ? nullptr : found->second;
}

int MainWindow::currentPage() const { return settingsTabs_->currentIndex(); }

QWidget* MainWindow::makeControl(QWidget* parent, const ControlSpec& placed) {
  QWidget* widget = nullptr;
  const QString caption = fromUtf8(placed.caption);
  switch (placed.kind) {
    case ControlKind::Label:
    case ControlKind::RedLabel:
    case ControlKind::WrappedLabel: {
      auto* label = new QLabel(caption, parent);
      if (placed.kind == ControlKind::RedLabel) {
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, QColor(255, 0, 0));
        label->setPalette(red);
      }
      if (placed.kind == ControlKind::WrappedLabel) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      }
      widget = label;
      break;
    }
    case ControlKind::Edit: {
      auto* box = new QLineEdit(parent);
      applyInput(*box, placed.input);
      // Paths of many files to merge can be long; typed boxes keep Qt's usual limit.
      if (placed.input == Input::ReadOnly) box->setMaxLength(INT_MAX);
      widget = box;
      break;
    }
    case ControlKind::Button:
      if (parent->fontMetrics().horizontalAdvance(caption) > placed.width - 8) {
        widget = new WrappingButton(caption, parent);
      } else {
        widget = new QPushButton(caption, parent);
      }
      break;
    case ControlKind::CheckBox:
      if (SpacedCheckBox::hasSpaceRuns(caption)) {
        widget = new SpacedCheckBox(caption, parent);
      } else {
        widget = new QCheckBox(caption, parent);
      }
      break;
    case ControlKind::Separator: {
      auto* line = new QFrame(parent);
      line->setFrameShape(QFrame::VLine);
      line->setFrameShadow(QFrame::Sunken);
      widget = line;
      break;
    }
  }
  widget->setGeometry(placed.x, placed.y, placed.width, placed.height);
  remember(widget, placed.formName);
  return widget;
}

void MainWindow::buildControls() {
  progress_ = new QProgressBar(this);
  progress_->setGeometry(kProgressPlace.x, kProgressPlace.y, kProgressPlace.width,
                         kProgressPlace.height);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  remember(progress_, kProgressBar);

  auto* group = new QGroupBox(this);
  group->setGeometry(kOperationGroupPlace.x, kOperationGroupPlace.y, kOperationGroupPlace.width,
                     kOperationGroupPlace.height);
  remember(group, kOperationGroup);
  for (const ControlSpec& placed : operationGroupControls()) makeControl(group, placed);
  takesAnyCharacter(control<QLineEdit>(kDelimiterBoxName));

  settingsTabs_ = new QStackedWidget(this);
  settingsTabs_->setGeometry(kSettingsTabsPlace.x, kSettingsTabsPlace.y, kSettingsTabsPlace.width,
                             kSettingsTabsPlace.height);
  remember(settingsTabs_, kSettingsTabs);
  for (const Panel* settings : settingsPanels()) {
    auto* sheet = new QWidget(settingsTabs_);
    sheet->setObjectName(pageName(settings->page));
    auto* panel = new QGroupBox(sheet);
    panel->setGeometry(kPanelPlace.x, kPanelPlace.y, kPanelPlace.width, kPanelPlace.height);
    remember(panel, settings->formName);
    for (const ControlSpec& placed : settings->controls) {
      QWidget* made = makeControl(panel, placed);
      if (isDataBox(*settings, placed)) takesAnyCharacter(qobject_cast<QLineEdit*>(made));
    }
    settingsTabs_->addWidget(sheet);
  }
  settingsTabs_->setCurrentIndex(0);

  // The radio buttons, each bringing up its operation's page.
  for (const OperationDescriptor* operation : operationTable()) {
    const RadioButton& button = operation->radio;
    auto* radio = new QRadioButton(fromUtf8(button.caption), group);
    radio->setGeometry(button.place.x, button.place.y, button.place.width, button.place.height);
    remember(radio, button.formName);
    const int page = operation->panel->page;
    connect(radio, &QRadioButton::clicked, this, [this, page] { showSettingsPage(page); });
  }

  connect(control<QPushButton>(kStartButton), &QPushButton::clicked, this,
          [this] { dispatchOperation(state_, *host_, operationTable()); });
  for (size_t i = 0; i < fileJobTable().size(); ++i) {
    connect(control<QPushButton>(fileJobTable()[i].button), &QPushButton::clicked, this,
            [this, i] { startFileJob(i); });
  }
  // The "打开" buttons of the pages, each filling its box.
  for (const Panel* panel : settingsPanels()) {
    for (const ControlSpec& placed : panel->controls) {
      if (placed.browse == Browse::None) continue;
      const Browse browse = placed.browse;
      const std::string_view box = placed.fills;
      connect(control<QPushButton>(placed.formName), &QPushButton::clicked, this,
              [this, browse, box] { chooseForBox(browse, box); });
    }
  }
  connect(control<QCheckBox>(kCustomModeBox), &QCheckBox::toggled, this,
          &MainWindow::onCustomPrefixToggled);
  chainTabOrder();
}

void MainWindow::chainTabOrder() {
  // The list, the delimiter and the files; then the operation and the page it brings up (hidden
  // pages are passed over); then the buttons that run it. The radio buttons are one stop, as
  // Qt makes an exclusive group once one of them has had the focus; the group is entered at
  // its top left.
  std::vector<const RadioButton*> radios;
  for (const OperationDescriptor* operation : operationTable()) radios.push_back(&operation->radio);
  std::stable_sort(radios.begin(), radios.end(), [](const RadioButton* a, const RadioButton* b) {
    return std::pair(a->place.x, a->place.y) < std::pair(b->place.x, b->place.y);
  });
  std::vector<QWidget*> chain{list_, control(kDelimiterBoxName), control(kImportButton),
                              control(kExportButton)};
  for (const RadioButton* radio : radios) chain.push_back(control(radio->formName));
  for (const Panel* panel : settingsPanels()) {
    for (const ControlSpec& placed : panel->controls) chain.push_back(control(placed.formName));
  }
  chain.push_back(control(kStartButton));
  chain.push_back(control(kRemovedLinesButton));
  std::erase_if(chain, [](QWidget* widget) { return widget->focusPolicy() == Qt::NoFocus; });
  for (size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void MainWindow::buildMenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName(fromUtf8(kListMenu));
  QAction* remove =
      menu_->addAction(QStringLiteral("删除此项"), this, &MainWindow::deleteSelectedLine);
  menu_->addSeparator();
  QAction* copy = menu_->addAction(QStringLiteral("复制数据"), this, &MainWindow::copySelectedLine);
  // Their keys work while the list has the focus; in an edit box they keep their usual meaning.
  remove->setShortcut(QKeySequence(Qt::Key_Delete));
  copy->setShortcuts(QKeySequence::Copy);
  for (QAction* action : {remove, copy}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    list_->addAction(action);
  }
  menu_->addAction(QStringLiteral("查找文本"), this, &MainWindow::showFilterPage);
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("清空数据"), this, &MainWindow::clearLines);
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("查询新版本"), this, &MainWindow::openDownloadPage);
  menu_->addAction(QStringLiteral("关于此软件"), this, &MainWindow::showAbout);
}

bool MainWindow::startFileJob(size_t index) {
  return startJob(state_, *host_, fileJobTable()[index].steps);
}

bool MainWindow::importFile(const QString& path) {
  const auto jobs = fileJobTable();
  const auto import = std::find_if(jobs.begin(), jobs.end(), [](const FileJobEntry& job) {
    return job.button == kImportButton;
  });
  if (state_.gate.busy() || import == jobs.end()) return false;
  // Absolute, as a dialog gives it: the split parts and the export's question use the path.
  pendingImport_ = QFileInfo(path).absoluteFilePath();
  if (startFileJob(size_t(import - jobs.begin()))) return true;
  pendingImport_.reset();
  return false;
}

void MainWindow::showSettingsPage(int page) {
  if (page >= 0 && page < settingsTabs_->count()) settingsTabs_->setCurrentIndex(page);
  // The carrier table is read when the filter starts; the page says which one that will be.
  if (page == kFilterMobileNumbersOperation.panel->page) {
    const Text path = carrierTableFileInForce({}, side_->userDataFolder());
    control<QLabel>(kCarrierTableLabel)->setText(fromGbk(carrierTableCaption(path)));
  }
}

void MainWindow::onProgressTimer() {
  progress_->setValue(std::clamp(state_.store.progress(), 0, 100));
}

void MainWindow::refuse(const QString& text) {
  desktop_.showMessage(this, text, MessageIcon::Error);
}

std::optional<Text> MainWindow::runFileDialog(const FileDialogRequest& request,
                                              std::optional<QString> answer) {
  dialog_.save = request.save;
  if (request.filter) dialog_.filter = *request.filter;
  if (request.defaultExtension) dialog_.defaultExtension = *request.defaultExtension;
  for (;;) {
    FileDialogSpec placed{dialog_.save, qtFilter(dialog_.filter), dialog_.fileName};
    std::optional<QString> chosen =
        answer ? std::exchange(answer, std::nullopt) : desktop_.chooseFile(this, placed);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    QString path = *chosen;
    if (dialog_.save && !dialog_.defaultExtension.empty() &&
        !QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
      path += QLatin1Char('.') + fromGbk(dialog_.defaultExtension);
    }
    dialog_.fileName = path;
    std::optional<Text> gbkPath = toGbk(path);
    if (!gbkPath) {
      refuse(QStringLiteral("注意：文件名含有无法用GBK表示的字符：") + path);
      return std::nullopt;
    }
    // Answering No goes back to the dialog, as a file dialog's own question does.
    if (!dialog_.save || mayReplace(path, *gbkPath)) return gbkPath;
  }
}

bool MainWindow::mayReplace(const QString& path, const Text& gbkPath) {
  // Asked here, after the extension is added, so that the name actually written is the one
  // asked about. Devices and pipes are written, not replaced.
  if (!QFileInfo(path).isFile()) return true;
  const Text& imported = state_.store.lastImportedPath;
  const bool isImported = !imported.empty() && platform::sameFileTarget(gbkPath, imported);
  const QString question =
      isImported ? QStringLiteral(
                       "%1 是导入数据的原文件，替换后原文件的内容将无法恢复。\n确定要替换它吗？")
                 : QStringLiteral("%1 已经存在。\n要替换它吗？");
  return desktop_.askYesNo(this, question.arg(QDir::toNativeSeparators(path)), Answer::No);
}

void MainWindow::chooseTextFile(std::string_view targetBox) {
  FileDialogRequest request;
  request.save = false;
  request.filter = textFileFilter();
  if (std::optional<Text> path = runFileDialog(request)) side_->setControlText(targetBox, *path);
}

void MainWindow::chooseForBox(Browse browse, std::string_view targetBox) {
  switch (browse) {
    case Browse::TextFile:
      chooseTextFile(targetBox);
      break;
    case Browse::TextFiles:
      chooseTextFiles(targetBox);
      break;
    case Browse::Folder:
      chooseFolder(targetBox);
      break;
    case Browse::None:
      break;
  }
}

void MainWindow::chooseTextFiles(std::string_view targetBox) {
  const QStringList chosen = desktop_.chooseFiles(this, QStringLiteral("请选择一个或多个文件"),
                                                  qtFilter(textFileFilter()));
  if (chosen.isEmpty()) return;
  Text joined;
  for (const QString& path : chosen) {
    std::optional<Text> gbkPath = toGbk(path);
    if (!gbkPath) {
      refuse(QStringLiteral("注意：文件名含有无法用GBK表示的字符：") + path);
      return;
    }
    // "|" separates the paths in the box; a name holding one would be cut in two.
    if (gbkPath->find('|') != Text::npos) {
      refuse(QStringLiteral("注意：文件名含有“|”，无法合并：") + path);
      return;
    }
    if (!joined.empty()) joined += '|';
    joined += *gbkPath;
  }
  side_->setControlText(targetBox, joined);
}

void MainWindow::chooseFolder(std::string_view targetBox) {
  const QString folder =
      desktop_.chooseFolder(this, QStringLiteral("选择一个欲导出到的文件夹"), QDir::homePath());
  std::optional<Text> gbkFolder = toGbk(folder);
  if (!gbkFolder) {
    side_->setControlText(targetBox, Text());
    refuse(QStringLiteral("注意：文件夹名含有无法用GBK表示的字符：") + folder);
    return;
  }
  side_->setControlText(targetBox, *gbkFolder);
}

void MainWindow::onCustomPrefixToggled(bool ticked) {
  for (std::string_view name : kCarrierBoxes) {
    auto* box = control<QCheckBox>(name);
    box->setEnabled(!ticked);
    if (ticked) box->setChecked(false);
  }
}

void MainWindow::showListMenu() { menu_->popup(QCursor::pos()); }

void MainWindow::showListMenuAtSelection() {
  if (menu_->isVisible()) return;
  const int row = list_->selectedIndex();
  if (row >= 0) list_->ensureVisible(row);
  const QRect rect = list_->rowRect(row);
  // Just below the selected row, where its text begins; at the list's corner without one.
  const QPoint at =
      rect.isEmpty() ? QPoint(0, 0) : QPoint(list_->columnWidth(0), rect.bottom() + 1);
  menu_->popup(list_->viewport()->mapToGlobal(at));
}

void MainWindow::deleteSelectedLine() {
  // A running job may be reading or changing the lines.
  if (state_.gate.busy()) return;
  LineList& lines = state_.store.workingLines;
  const int row = list_->selectedIndex();
  if (row < 0 || lines.empty() || row >= lines.count()) return;
  list_->clearItems();
  const auto handles = lines.handles();
  std::rotate(handles.begin() + row, handles.begin() + row + 1, handles.end());
  lines.truncate(lines.count() - 1);
  list_->setItemCount(lines.count());
  const double beyond = double(lines.count()) - (double(row) + 15.0);
  list_->ensureVisible(beyond > 0.0000001 ? row + 15 : row);
  list_->selectItem(row);
}

void MainWindow::copySelectedLine() {
  const LineList& lines = state_.store.workingLines;
  const int row = list_->selectedIndex();
  if (row < 0 || lines.empty() || row >= lines.count()) return;
  desktop_.setClipboardText(textOfLine(lines.at(row + 1), state_.store.encoding));
}

void MainWindow::showFilterPage() { showSettingsPage(kFilterLinesOperation.panel->page); }

void MainWindow::clearLines() {
  if (state_.gate.busy()) return;
  list_->clearItems();
  state_.store.workingLines.clear();
}

void MainWindow::openDownloadPage() { desktop_.openUrl(fromUtf8(kDownloadPage)); }

void MainWindow::showAbout() {
  AboutWindow about(this, desktop_);
  desktop_.runModal(about);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closing_) return event->accept();
  if (!desktop_.askYesNo(this, QStringLiteral("确定关闭程序？"), Answer::Yes)) {
    event->ignore();
    return;
  }
  closing_ = true;
  timer_->stop();
  host_->shutDown();
  desktop_.dismissAll();
  event->accept();
  emit closed();
}

}  // namespace quorvan::ui
