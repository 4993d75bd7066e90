#pragma once

#include <QImage>
#include <QWidget>

struct AppContext;

// "工作流程图", docked in the main window's pane: the built-in chart, stretched with the window.
class WorkflowChart : public QWidget {
    Q_OBJECT
public:
    WorkflowChart(AppContext &ctx, QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};
