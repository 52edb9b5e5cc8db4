// The popup menu: the flattened entries rebuilt into a QMenu and its submenus.
#include <QImage>
#include <QMenu>

#include "platform/dialogs/dialogs.h"

namespace dialogs {

int ShowMenu(const std::vector<Entry>& entries, int x, int y) {
  QMenu root;
  std::vector<QMenu*> open{&root};  // open[d] takes the entries of depth d
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int depth = std::clamp(entries[i].depth, 0, static_cast<int>(open.size()) - 1);
    open.resize(depth + 1);
    QMenu* menu = open.back();
    const bool opensSubmenu = i + 1 < entries.size() && entries[i + 1].depth > depth;
    if (entries[i].caption == QLatin1String("-")) {
      menu->addSeparator();
    } else if (opensSubmenu) {
      open.push_back(menu->addMenu(entries[i].caption));
    } else {
      menu->addAction(entries[i].caption)->setData(static_cast<int>(i));
    }
  }
  const QAction* chosen = root.exec(QPoint(x, y));
  return chosen == nullptr || !chosen->data().isValid() ? -1 : chosen->data().toInt();
}

void PrepareMenu() {
  QMenu menu;
  menu.addAction(QStringLiteral("Переместить в"));
  QImage image(menu.sizeHint(), QImage::Format_ARGB32_Premultiplied);
  menu.render(&image);
}

}  // namespace dialogs
