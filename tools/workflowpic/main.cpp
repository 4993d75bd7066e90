/*
 * Draws a flow chart of the talent data collection work and saves it as a PNG picture. main sets
 * up Qt and checks the argument, and drawChart paints everything into one image held in memory.
 * The layout is fixed: boxes stand at absolute pixel positions in two columns, and the arrows are
 * computed from their rectangles. Later shapes cover earlier ones, so the order of the drawing
 * calls matters. The helpers change the painter's pen, brush and font without restoring them, and
 * drawing code therefore sets what it needs beforehand.
 */
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

// The box positions in drawChart are chosen for this size: the right column ends at 530 + 360 =
// 890 and the lowest boxes at 572 + 92 = 664. The picture does not rescale when these values
// change.
constexpr int kWidth = 960;
constexpr int kHeight = 720;

const QColor kInk(40, 52, 74);
const QColor kLine(70, 96, 140);

QFont sans(int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    // Pixels rather than points, so the text keeps its proportion to the fixed boxes whatever the
    // screen resolution is.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont serif(int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Serif CJK SC")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A rounded step box: a bold caption and smaller detail lines below it.
void stepBox(QPainter &p, const QRect &r, const QColor &fill, const QString &caption, const QStringList &details,
             int number = 0)
{
    p.setPen(QPen(kLine, 2));
    p.setBrush(fill);
    p.drawRoundedRect(r, 12, 12);
    if (number > 0) {
        // The badge sits on the top left corner: for a box at (70, 120) it starts at (56, 106) and
        // is 30 wide, so its middle is about at the corner. It is drawn after the box to lie on
        // top of it. A number of 0 leaves it out.
        const QRect badge(r.left() - 14, r.top() - 14, 30, 30);
        p.setBrush(kLine);
        p.drawEllipse(badge);
        p.setPen(Qt::white);
        p.setFont(sans(16, true));
        p.drawText(badge, Qt::AlignCenter, QString::number(number));
    }
    // The badge leaves the pen white, which would hardly show on the pale fill.
    p.setPen(kInk);
    p.setFont(sans(20, true));
    const int captionHeight = 30;
    const int detailHeight = 22;
    // Caption and details are centred as one block. The box of height 118 with three details needs
    // 30 + 66 = 96, so the text starts 11 below its top. Nothing is clipped: five details would
    // need 140 and run over both edges.
    const int total = captionHeight + detailHeight * int(details.size());
    int y = r.top() + (r.height() - total) / 2;
    p.drawText(QRect(r.left(), y, r.width(), captionHeight), Qt::AlignCenter, caption);
    y += captionHeight;
    p.setFont(sans(15));
    for (const QString &line : details) {
        p.drawText(QRect(r.left() + 6, y, r.width() - 12, detailHeight), Qt::AlignCenter, line);
        y += detailHeight;
    }
}

void arrow(QPainter &p, QPointF from, QPointF to, const QString &label = {})
{
    p.setPen(QPen(kLine, 3));
    p.drawLine(from, to);
    // The direction of the line in radians. The head's other two corners lie 12 pixels back from
    // the tip, turned by 0.45 to either side. For an arrow straight down that puts them about 5
    // pixels left and right of the tip and 11 above it.
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double size = 12;
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to.x() - size * std::cos(angle - 0.45), to.y() - size * std::sin(angle - 0.45));
    head.lineTo(to.x() - size * std::cos(angle + 0.45), to.y() - size * std::sin(angle + 0.45));
    head.closeSubpath();
    // An outline would make the head larger than computed and push its tip past the end point.
    // Without a label the painter is handed back with no pen, so a caller has to set one before
    // drawing lines.
    p.setPen(Qt::NoPen);
    p.setBrush(kLine);
    p.drawPath(head);
    if (!label.isEmpty()) {
        p.setPen(kInk);
        p.setFont(sans(14));
        const QPointF mid = (from + to) / 2;
        p.drawText(QRectF(mid.x() + 8, mid.y() - 11, 150, 22), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

QImage drawChart()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A new QImage has undefined content; the gradient fills the whole of it and so also serves as
    // the clearing.
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(236, 244, 252));
    sky.setColorAt(1, QColor(214, 230, 246));
    p.fillRect(image.rect(), sky);

    p.setPen(kInk);
    p.setFont(serif(34, true));
    p.drawText(QRect(0, 18, kWidth, 48), Qt::AlignCenter, QStringLiteral("人才信息采集工作流程图"));
    p.setFont(serif(16));
    p.drawText(QRect(0, 66, kWidth, 26), Qt::AlignCenter,
               QStringLiteral("报送单位录入、核对、导出，加密数据包报送上级主管部门"));

    const QColor blue(205, 224, 246);
    const QColor green(212, 236, 214);
    const QColor amber(250, 232, 196);
    const QColor rose(246, 214, 214);

    // Left column: from logging in to a checked record with its photograph.
    const QRect login(70, 120, 360, 92);
    // Each box starts 50 pixels below the end of the one above, as in 120 + 92 + 50 = 262, which
    // leaves room for the arrows. A change in height means moving the boxes below it. The right
    // column keeps the same gaps.
    const QRect entry(70, 262, 360, 118);
    const QRect photo(70, 430, 360, 92);
    const QRect check(70, 572, 360, 92);
    // Right column: the export and hand-over.
    const QRect exportBox(530, 120, 360, 118);
    const QRect select(530, 288, 360, 92);
    const QRect package(530, 430, 360, 92);
    const QRect handover(530, 572, 360, 92);

    stepBox(p, login, blue, QStringLiteral("用户登录"), {QStringLiteral("输入帐户和密码，按帐户权限开放功能")}, 1);
    stepBox(p, entry, blue, QStringLiteral("分类录入人才信息"),
            {QStringLiteral("按人才类别打开信息管理窗口"), QStringLiteral("填写基本信息及学习、工作等子信息"),
             QStringLiteral("保存后记入变更记录")},
            2);
    stepBox(p, photo, green, QStringLiteral("上传照片"), {QStringLiteral("选择照片文件，自动缩放为 320×400")}, 3);
    stepBox(p, check, green, QStringLiteral("核对信息"), {QStringLiteral("查询人员，核对身份证号码、日期等")}, 4);
    stepBox(p, exportBox, amber, QStringLiteral("信息导出"),
            {QStringLiteral("增量导出：上次导出后变更的人员"), QStringLiteral("全量导出：可处理类别的全部人员")}, 5);
    stepBox(p, select, amber, QStringLiteral("选择导出人员"), {QStringLiteral("勾选本次需要报送的人员")}, 6);
    stepBox(p, package, rose, QStringLiteral("生成加密数据包"), {QStringLiteral("数据文件及照片压缩后加密为 .he 文件")},
            7);
    stepBox(p, handover, rose, QStringLiteral("报送上级主管部门"), {QStringLiteral("将加密数据包交上级主管部门导入")},
            8);

    // Arrows keep a little distance from the boxes. QRect::bottom() is the last row inside, so the
    // first box ends at 211; its arrow runs from 213 to 258, 4 above the next box at 262.
    const auto below = [](const QRect &r) { return QPointF(r.center().x(), r.bottom() + 2); };
    const auto above = [](const QRect &r) { return QPointF(r.center().x(), r.top() - 4); };
    arrow(p, below(login), above(entry));
    arrow(p, below(entry), above(photo));
    arrow(p, below(photo), above(check));
    arrow(p, below(exportBox), above(select));
    arrow(p, below(select), above(package));
    arrow(p, below(package), above(handover));

    // From the checked records over to the export, and back when a check finds a fault.
    p.setPen(QPen(kLine, 3));
    // The way leads right from the last box on the left, up between the columns and right again
    // into the export box. 480 is the middle of the gap from 430 to 530. The first two legs are
    // plain lines, so only the last has a head.
    const QPointF start(check.right() + 2, check.center().y());
    const QPointF bend(480, check.center().y());
    const QPointF top(480, exportBox.center().y());
    p.drawLine(start, bend);
    p.drawLine(bend, top);
    arrow(p, top, QPointF(exportBox.left() - 4, exportBox.center().y()));
    // Centred on the vertical line at 480 and drawn after it, so that its fill hides the line
    // behind the text.
    const QRect okLabel(450, 360, 60, 46);
    p.setPen(QPen(kLine, 1));
    p.setBrush(QColor(236, 244, 252));
    p.drawRoundedRect(okLabel, 6, 6);
    p.setPen(kInk);
    p.setFont(sans(14));
    p.drawText(okLabel, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("核对\n无误"));

    QPen dashed(kLine, 2, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    // 30 pixels left of the boxes, which also keeps clear of the number badges that reach out to
    // 56.
    const int loopX = 40;
    p.drawLine(QPoint(check.left(), check.center().y()), QPoint(loopX, check.center().y()));
    p.drawLine(QPoint(loopX, check.center().y()), QPoint(loopX, entry.center().y()));
    // This last leg comes out solid and thicker, because arrow sets its own pen in place of the
    // dashed one.
    arrow(p, QPointF(loopX, entry.center().y()), QPointF(entry.left() - 4, entry.center().y()));
    // The origin moves to the middle of the loop's vertical line and the axes turn, so the text
    // reads upwards and can be centred around (0, 0). restore() undoes this for later drawing.
    p.save();
    p.translate(22, (check.center().y() + entry.center().y()) / 2);
    p.rotate(-90);
    p.setPen(kInk);
    p.setFont(sans(14));
    p.drawText(QRect(-60, -10, 120, 20), Qt::AlignCenter, QStringLiteral("有误则修改"));
    p.restore();

    // Painting is finished before the image is handed back, so it does not leave with a painter
    // still active on it.
    p.end();
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Text drawing needs the application object for its fonts. It also removes Qt's own options
    // from argc, so the count is tested afterwards: with "-platform offscreen out.png" argc drops
    // from 4 to 2.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: workflowpic OUTPUT.png\n");
        return 2;
    }
    // The format is named, so a PNG is written whatever the file's ending. The status is 0 when
    // saved, 1 when saving failed and 2 for wrong usage.
    return drawChart().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
