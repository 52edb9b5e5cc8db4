// The popup menu and the one-line input prompt.
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>
#include <map>

#include "platform/qt/qt_backend.h"

namespace platform::qt {

namespace {

// Shows modal Qt windows and turns their result into plain values for the platform layer. For a
// menu, the item tree is copied into Qt actions, recursing into submenus, while a map remembers
// which item each selectable action stands for. Separators and submenu titles stay out of the map.
// The prompt builds its dialog afresh for each call and returns the text only on acceptance.
void AddItems(QMenu& menu, const std::vector<MenuItem*>& items,
              std::map<QAction*, MenuItem*>& chosen) {
  for (MenuItem* item : items) {
    if (item->IsSeparator()) {
      menu.addSeparator();
    } else if (!item->Items.empty()) {
      AddItems(*menu.addMenu(QString::fromStdString(item->Caption)), item->Items, chosen);
    } else {
      chosen[menu.addAction(QString::fromStdString(item->Caption))] = item;
    }
  }
}

}  // namespace

MenuItem* QtBackend::TrackPopupMenu(const PopupMenu& menu, int x, int y) {
  QMenu popup;
  std::map<QAction*, MenuItem*> chosen;
  AddItems(popup, menu.Items, chosen);
  // Blocks until the menu closes. A dismissed menu gives a null action, which the map does not
  // hold, so the caller gets null; otherwise the pointer is to the caller's own item.
  QAction* action = popup.exec(QPoint(x, y));
  auto found = chosen.find(action);
  return found == chosen.end() ? nullptr : found->second;
}

std::optional<std::string> QtBackend::InputQuery(std::string_view caption, std::string_view prompt,
                                                 std::string_view value, std::size_t maxLength) {
  // A title and a close box, which cancels; nothing to minimise or maximise.
  QDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  auto* layout = new QVBoxLayout(&dialog);
  auto* text =
      new QLabel(QString::fromUtf8(prompt.data(), static_cast<qsizetype>(prompt.size())), &dialog);
  // Keeps Qt from reading markup in the prompt as rich text.
  text->setTextFormat(Qt::PlainText);
  layout->addWidget(text);
  auto* edit = new QLineEdit(&dialog);
  // The limit is set before the text, so a longer initial value is cut to fit as well.
  edit->setMaxLength(static_cast<int>(maxLength));  // counts UTF-16 units, as Windows does
  edit->setText(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  edit->selectAll();
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);

  // The size must be settled before centring. On a 1920 x 1080 screen at the origin, a 300 x 100
  // dialog gets its top-left corner at (810, 490).
  dialog.adjustSize();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QRect placed = dialog.geometry();
  placed.moveCenter(screen.center());
  dialog.move(placed.topLeft());
  // No value means cancelled or closed, which stays distinct from an accepted empty string.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return edit->text().toStdString();
}

}  // namespace platform::qt
