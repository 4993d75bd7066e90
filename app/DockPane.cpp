#include "app/DockPane.h"

#include <QApplication>
#include <QEvent>
#include <QStackedLayout>

DockPane::DockPane(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QStackedLayout(this))
{
    m_layout->setStackingMode(QStackedLayout::StackAll);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void DockPane::bringToFront(QWidget *page)
{
    if (m_layout->indexOf(page) < 0) {
        m_layout->addWidget(page);
        page->installEventFilter(this);
    }
    m_layout->setCurrentWidget(page);
    page->show();
    page->raise();
    enableFrontOnly();
    page->setFocus(Qt::OtherFocusReason);
    if (page->focusPolicy() == Qt::NoFocus && QApplication::focusWidget() == page) {
        // Nothing took it over: the first control Tab would reach.
        for (QWidget *next = page->nextInFocusChain(); next != page; next = next->nextInFocusChain()) {
            if (page->isAncestorOf(next) && next->isVisibleTo(page) && next->isEnabled()
                && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}

QWidget *DockPane::frontPage() const
{
    // children() is kept in stacking order: the last one is on top.
    const QObjectList kids = children();
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        auto *w = qobject_cast<QWidget *>(*it);
        if (w && m_layout->indexOf(w) >= 0 && !w->isHidden())
            return w;
    }
    return nullptr;
}

bool DockPane::eventFilter(QObject *watched, QEvent *event)
{
    // A page that hides itself (a form closed by its own button) uncovers the one behind it.
    if (event->type() == QEvent::Hide || event->type() == QEvent::Show)
        enableFrontOnly();
    if (event->type() == QEvent::Hide && !static_cast<QWidget *>(watched)->isVisibleTo(this))
        emit pageClosed(static_cast<QWidget *>(watched));
    return QWidget::eventFilter(watched, event);
}

void DockPane::enableFrontOnly()
{
    QWidget *front = frontPage();
    for (int i = 0; i < m_layout->count(); ++i) {
        QWidget *w = m_layout->widget(i);
        w->setEnabled(w == front);
    }
}
