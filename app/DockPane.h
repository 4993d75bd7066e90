#pragma once

#include <QWidget>

class QStackedLayout;

// The work area: every page fills it and stays alive; one page at a time is in front.
// Pages behind stay visible (so bringing one forward is not a fresh "show" for it) but are
// disabled, so keyboard focus never wanders into a page the operator cannot see.
class DockPane : public QWidget {
    Q_OBJECT
public:
    explicit DockPane(QWidget *parent = nullptr);

    // Adopts the page on first use, makes it visible, puts it in front of the others and gives
    // it the keyboard (a page that takes no focus itself hands it to its first stop).
    void bringToFront(QWidget *page);
    // The visible page in front, or nullptr.
    QWidget *frontPage() const;

signals:
    // A page hid itself (a form closed by its own button); the one behind it is in front now.
    void pageClosed(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enableFrontOnly();

    QStackedLayout *m_layout;
};
