// The one-line input prompt: caption, prompt text, an edit holding the value all selected,
// OK (the default, Enter) and Cancel (Esc, the close box); centred on the primary monitor.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/window_manager.h"

namespace dialogs {

namespace {

// Wide enough for the whole caption in a window manager's title bar: a bold title font of
// at least 15 px (mutter's default title font is 11 pt bold) and room for the title's
// buttons and padding. No window manager tells the font it uses.
int CaptionWidth(const QString& caption) {
  QFont title = QGuiApplication::font();
  title.setBold(true);
  if (title.pixelSize() < 15 && QFontInfo(title).pixelSize() < 15) title.setPixelSize(15);
  const QFontMetrics metrics(title);
  return metrics.horizontalAdvance(caption) + 4 * metrics.height() + 24;
}

// An edit limited to maxLength UTF-16 units may cut a surrogate pair in two; the half has
// no UTF-8 form, so it goes.
QString WholeCharacters(QString text) {
  if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
  return text;
}

}  // namespace

std::optional<QString> ShowPrompt(const QString& caption, const QString& prompt,
                                  const QString& value, int maxLength, const Owner& owner) {
  // A title and a close box, which cancels; nothing to minimise or maximise.
  QDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(caption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QLabel(prompt, &dialog);
  text->setTextFormat(Qt::PlainText);
  layout->addWidget(text);
  auto* edit = new QLineEdit(&dialog);
  edit->setMaxLength(maxLength);  // counts UTF-16 units, as Windows does
  edit->setText(value);
  edit->selectAll();
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.setMinimumWidth(CaptionWidth(caption));
  dialog.adjustSize();
  edit->setFocus();

  // Over the line in the window manager's stacking, and a dialog of its application.
  dialog.winId();
  std::unique_ptr<QWindow> line;
  if (owner.transientFor != 0) {
    line.reset(QWindow::fromWinId(static_cast<WId>(owner.transientFor)));
    dialog.windowHandle()->setTransientParent(line.get());
  }
  SetUserTime(dialog.winId(), owner.userTime);

  CentreOnPrimaryMonitor(dialog);

  const bool accepted = dialog.exec() == QDialog::Accepted;
  dialog.windowHandle()->setTransientParent(nullptr);
  if (!accepted) return std::nullopt;
  return WholeCharacters(edit->text());
}

}  // namespace dialogs
