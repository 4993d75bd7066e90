/*
 * Builds a window of numbered rows, each with a label and three document buttons, and saves the
 * document behind the button pressed. Row number and kind are the only keys: they give the
 * document title, and the title gives the name of the source file. Buttons and the public Execute
 * methods meet in save(), which hands both names to SaveReferenceDocument. Rows count from 1
 * throughout, while the text table behind them counts from 0.
 */
#include "admin/ReferenceDownloads.h"

#include "admin/ReferenceDocuments.h"
#include "shell/AppContext.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int kRowCount = 14;
// Rows above this number get disabled buttons and an empty title. It has to agree with kRows,
// where the entries from 12 on have an empty baseName.
constexpr int kRowsWithDocuments = 11;

struct RowText {
    const char *label;
    const char *baseName;
};

// The label is shown on screen; baseName goes into the title and so into the proposed file name.
// They can differ beyond the number, as in row 2, so one cannot be derived from the other. The
// order fixes the row numbers.
constexpr std::array<RowText, kRowCount> kRows = {{
    {"1.非公有制经济组织高层次经营管理人才", "非公有制经济组织高层次经营管理人才"},
    {"2.农村（优秀）实用人才", "农村实用人才"},
    {"3.高层次专业技术人才", "高层次专业技术人才"},
    {"4.国有企业高层次经营管理人才", "国有企业高层次经营管理人才"},
    {"5.高技能人才", "高技能人才"},
    {"6.海外高层次人才", "海外高层次人才"},
    {"7.高层次创新创业人才", "高层次创新创业人才"},
    {"8.高层次社会工作人才", "高层次社会工作人才"},
    {"9.高层次宣传文化人才", "高层次宣传文化人才"},
    {"10.高层次旅游人才", "高层次旅游人才"},
    {"11.律师人才", "律师人才"},
    {"12.海外Quorve属华人华侨优秀人才", ""},
    {"13.省外Quorve籍高层次人才", ""},
    {"14.民间特殊人才", ""},
}};

QString kindSuffix(ReferenceKind kind)
{
    switch (kind) {
    case ReferenceKind::Table:
        return QStringLiteral("信息表");
    case ReferenceKind::Instructions:
        return QStringLiteral("填表说明");
    case ReferenceKind::Conditions:
        return QStringLiteral("入库条件");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString kindExtension(ReferenceKind kind)
{
    switch (kind) {
    case ReferenceKind::Table:
        return QStringLiteral("table");
    case ReferenceKind::Instructions:
        return QStringLiteral("info2");
    case ReferenceKind::Conditions:
        return QStringLiteral("info");
    }
    return {};
}

QString kindButtonCaption(ReferenceKind kind)
{
    return QLatin1Char('[') + kindSuffix(kind) + QLatin1Char(']');
}

// The list is indexed by the numeric value of kind, so its order must follow the declaration of
// ReferenceKind: Table, Instructions, Conditions. Row 3 with Instructions gives "ActionDOC2_3".
QString kindObjectName(ReferenceKind kind, int row)
{
    static const QStringList names = {QStringLiteral("DownLoad"), QStringLiteral("ActionDOC2"),
                                      QStringLiteral("ActionDOC")};
    return names.at(static_cast<int>(kind)) + QLatin1Char('_') + QString::number(row);
}

} // namespace

QString referenceRowLabel(int row)
{
    if (row < 1 || row > kRowCount)
        return {};
    return QString::fromUtf8(kRows[row - 1].label);
}

// Row 2 with Instructions gives "2.农村实用人才填表说明". The leading number and full stop are needed by
// referenceSourceFile(), which cuts the title there.
QString referenceDocumentTitle(int row, ReferenceKind kind)
{
    if (row < 1 || row > kRowsWithDocuments)
        return {};
    return QString::number(row) + QLatin1Char('.') + QString::fromUtf8(kRows[row - 1].baseName) + kindSuffix(kind);
}

// Keeps the full stop and replaces what follows: "11.律师人才入库条件" with Conditions becomes "11.info".
// A title without a full stop gives an empty name.
QString referenceSourceFile(const QString &title, ReferenceKind kind)
{
    const qsizetype stop = title.indexOf(QLatin1Char('.'));
    if (stop < 0)
        return {};
    return title.left(stop + 1) + kindExtension(kind);
}

ReferenceDownloads::ReferenceDownloads(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FormManageInfo_download"));
    setWindowTitle(QStringLiteral("十四个专业库资料下载"));
    resize(792, 534);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The sky-blue area grows with the pane; the rows keep their places at its top left.
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from button to button, not onto the frame
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("PanelContent"));
    // The children are placed by coordinates, without a layout that would report a size, so this
    // minimum is what makes the scroll bars appear when the pane is smaller.
    content->setMinimumSize(792, 534);
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, QColor(166, 202, 240));
    content->setPalette(pal);

    QFont labelFont;
    labelFont.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC")});
    // Sized in pixels, like the fixed coordinates the labels are placed at.
    labelFont.setPixelSize(16);

    constexpr std::array<ReferenceKind, 3> kinds = {ReferenceKind::Table, ReferenceKind::Instructions,
                                                    ReferenceKind::Conditions};
    for (int row = 1; row <= kRowCount; ++row) {
        // Rows 1 to 7 fill the left column and 8 to 14 the right one, 66 pixels apart. Row 9 lands
        // at x 512 and y 85 + 1 * 66 = 151.
        const int x = row <= 7 ? 106 : 512;
        const int y = 85 + ((row - 1) % 7) * 66;
        auto *label = new QLabel(referenceRowLabel(row), content);
        label->setObjectName(QStringLiteral("Label") + QString::number(row));
        label->setFont(labelFont);
        label->move(x, y);
        label->adjustSize();
        for (int k = 0; k < 3; ++k) {
            const ReferenceKind kind = kinds[k];
            auto *button = new QPushButton(kindButtonCaption(kind), content);
            button->setObjectName(kindObjectName(kind, row));
            button->setFlat(true);
            // Buttons are 73 wide at a step of 80, which leaves a gap of 7. In the right column
            // the third one spans 688 to 761, inside the 792 of the content.
            button->setGeometry(x + 16 + k * 80, y + 24, 73, 22);
            button->setEnabled(row <= kRowsWithDocuments);
            // row and kind are captured by value, as both loop variables are gone by the time a
            // button is clicked.
            connect(button, &QPushButton::clicked, this, [this, row, kind] { save(row, kind); });
        }
    }
    // The scroll area takes ownership of content, which was created without a parent.
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void ReferenceDownloads::DownLoadExecute(int row)
{
    save(row, ReferenceKind::Table);
}

void ReferenceDownloads::ActionDOC2Execute(int row)
{
    save(row, ReferenceKind::Instructions);
}

void ReferenceDownloads::ActionDOCExecute(int row)
{
    save(row, ReferenceKind::Conditions);
}

void ReferenceDownloads::save(int row, ReferenceKind kind)
{
    const QString title = referenceDocumentTitle(row, kind);
    // The Execute methods accept any row, so rows without documents and numbers out of range are
    // stopped here, not only by the disabled buttons.
    if (title.isEmpty())
        return;
    SaveReferenceDocument(m_ctx, referenceSourceFile(title, kind), title);
}
