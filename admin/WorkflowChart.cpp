#include "admin/WorkflowChart.h"

#include <QPaintEvent>
#include <QPainter>

// Resources of a static library are registered by hand; outside any namespace, as Qt requires.
static void initWorkFlowResource()
{
    Q_INIT_RESOURCE(workflow);
}

WorkflowChart::WorkflowChart(AppContext &, QWidget *parent)
    : QWidget(parent)
{
    initWorkFlowResource();
    setObjectName(QStringLiteral("FormManageInfo_WorkFlowPic"));
    setWindowTitle(QStringLiteral("工作流程图"));
    resize(892, 534);
    m_picture = QImage(QStringLiteral(":/admin/workflow.png")).convertToFormat(QImage::Format_RGB888);
}

void WorkflowChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_picture);
}
