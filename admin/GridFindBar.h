#pragma once

#include <QWidget>

class QLineEdit;
class QTableView;

// The grids' find line: Ctrl+F in the grid opens it, typing moves to the first row holding
// the text (letter case ignored), Enter to the next one, Esc back to the grid.
class GridFindBar : public QWidget {
    Q_OBJECT
public:
    GridFindBar(QTableView *grid, QWidget *parent);

    void open();
    // Moves the grid to the next row, from the current one on (after it when skipCurrent), whose
    // visible cells hold text; wraps around. false when no row does.
    bool find(const QString &text, bool skipCurrent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *m_grid;
    QLineEdit *m_edit;
};
