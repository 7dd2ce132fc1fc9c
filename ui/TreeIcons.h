#pragma once
// The pictures of the object tree's nodes, one per kind of object, and of
// the side views (value viewer, page view, page map), drawn at run time.

#include <QIcon>

#include "presentation/TreeSink.h"

namespace pw::ui::icons {

QIcon treeIcon(TreeIcon kind);
QIcon valueView();
QIcon pageView();
QIcon pageMap();
// `base` with a red badge at its lower right: the object lost data.
QIcon withDamageBadge(const QIcon& base);

}  // namespace pw::ui::icons
