// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "tab_order.h"

#include <QList>
#include <QWidget>

#include <algorithm>

namespace kelma::ui {

namespace {

void AppendInReadingOrder(QWidget* parent, QList<QWidget*>& chain) {
    QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        const QPoint first = a->pos();
        const QPoint second = b->pos();
        return first.y() != second.y() ? first.y() < second.y() : first.x() < second.x();
    });
    for (QWidget* child : children) {
        if (child->isWindow()) {
            continue;
        }
        // A control that takes the focus itself is one stop, whatever it holds inside.
        if ((child->focusPolicy() & Qt::TabFocus) != 0 && child->focusProxy() == nullptr) {
            chain.append(child);
        } else {
            AppendInReadingOrder(child, chain);
        }
    }
}

}  // namespace

void SetReadingTabOrder(QWidget* root) {
    QList<QWidget*> chain;
    AppendInReadingOrder(root, chain);
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

}  // namespace kelma::ui
