/*
 * Compares the forms of categories 2 to 5, as built and as used, with tables written out by hand.
 * expectation() gives the controls, pages, date messages and sample input of one category, and
 * layout() takes one form through four steps: controls, pages, order of date complaints, saving
 * and loading. The steps share that form and run in this order, the third leaving it blank for the
 * fourth. init() prepares a fresh store and a seeded dictionary for each row. Category 2 has a
 * further test for its single-row page.
 */
#include "entry/CategoryForm.h"

#include "entry/CategoryCatalogue.h"
#include "entry/CategoryForms.h"
#include "entry/CategoryLayout.h"
#include "entry/RecordPage.h"
#include "entry/SubRecordGrid.h"
#include "entry/SubRecordModel.h"
#include "shell/AppContext.h"
#include "shell/GbkText.h"
#include "store/Schema.h"
#include "tests/support/IdentityNumbers.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestContext.h"
#include "tests/support/TestStore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The birth date inside is 1949-12-31, which checkSaveAndLoad() expects in CSRQ. The other number
// holds 1980-05-06, so the two can be told apart on screen.
const QString kNumber = validIdentityNumber(QStringLiteral("11010519491231002"));
const QString kOtherNumber = validIdentityNumber(QStringLiteral("32010219800506123"));

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The one name every dictionary type gets in these tests.
QString seededName(const QString &type)
{
    // The suffix is exactly one character long; checkPages() cuts one character off to get the
    // type back.
    return type + QStringLiteral("甲");
}

// A control of page A: its limit in GBK bytes (0: none to check), the caption of the label that
// names it (nullptr: it shares the previous caption), and its items: "@type" for a dictionary,
// "a/b" for fixed ones.
struct Control {
    const char *name;
    int max;
    const char *label;
    const char *items;
};

// A page after A: a grid with its visible titles ("title@items") and hidden fields, a memo with
// its limit, or (no widget) the boxes of a single-row page.
struct Page {
    const char *widget;
    const char *titles;
    const char *hidden;
    // Above 0 marks a memo page. checkPages() tests this before the missing widget that marks a
    // single-row page.
    int memoMax;
};

// Input for one box of page A; the same text must be shown there again after the person is loaded.
struct Typed {
    const char *widget;
    const char *text;
};

// What the typed input must look like in t_jbqk, given as text.
struct Stored {
    const char *column;
    const char *value;
};

struct Expectation {
    QList<Control> controls;
    QStringList absent;
    QList<Page> pages;
    // The order is that in which successive saves must complain, not that of the boxes on the
    // page.
    QList<std::pair<const char *, const char *>> dateOrder; // date text box, its message
    QList<Typed> typed;
    QList<Stored> stored;
    QStringList blankPairs; // province/city columns left empty: stored as one blank
    // Has no default value, so each case of expectation() must set it before checkSaveAndLoad()
    // reads it.
    const char *rowField;   // a column of page B typed into a new row
};

const QList<Control> &commonHead()
{
    // A province and city pair is two rows, the second without a caption. ComboBox_ZZMM only
    // offers the items; the limit of 40 belongs to Edit_ZZMM, whose text case 2 expects in the
    // column ZZMM.
    static const QList<Control> list = {
        {"Edit_IDCARD", 20, "身份证号/护照号/回乡证号", nullptr},
        {"Edit_XM", 20, "姓名", nullptr},
        {"ComboBox_XB", 1, "性别", "男/女"},
        {"ComboBox_MZ", 20, "民族", "@民族"},
        {"DT_CSRQ", 0, "出生日期", nullptr},
        {"ComboBox_JG1", 10, "籍贯", nullptr},
        {"ComboBox_JG2", 35, nullptr, nullptr},
        {"ComboBox_CSD1", 10, "出生地", nullptr},
        {"ComboBox_CSD2", 35, nullptr, nullptr},
        {"ComboBox_HYZK", 10, "婚姻状况", "@婚姻状况"},
        {"ComboBox_JKZK", 10, "健康状况", "@健康状况"},
        {"ComboBox_ZZMM", 0, "政治面貌", "@政治面貌"},
        {"Edit_ZZMM", 40, nullptr, nullptr},
        {"DT_CJDPRQ", 0, "参加党派日期", nullptr},
        {"Edit_TopCJDPRQ", 0, nullptr, nullptr},
        {"ComboBox_ZZMMZS", 100, "政治面貌注释", "@政治面貌注释"},
        {"Edit_JTZZ", 100, "家庭住址及邮政编码", nullptr},
        {"Edit_JTYZBM", 6, nullptr, nullptr},
        {"Edit_ZZDH", 20, "住宅电话", nullptr},
        {"Edit_SJHM", 15, "手机号码", nullptr},
        {"Edit_EMAIL", 50, "E-mail地址", nullptr},
    };
    return list;
}

// Controls of categories 3, 4 and 5 beyond those of every category.
const QList<Control> &head345()
{
    // The entries without a caption stand right after the one whose label they share, as a text
    // box after its date picker.
    static const QList<Control> list = {
        {"Edit_ZYM", 20, "曾用名", nullptr},
        {"DT_CJGZRQ", 0, "参加工作日期", nullptr},
        {"Edit_TopCJGZRQ", 0, nullptr, nullptr},
        {"Edit_ZWYZ", 80, "掌握语种", nullptr},
        {"Edit_QYZZ", 100, "单位住址及邮政编码", nullptr},
        {"Edit_QYYZBM", 6, nullptr, nullptr},
        {"Edit_BGDH", 20, "办公电话", nullptr},
    };
    return list;
}

const Page memoYjjs = {"Memo_yjjs", nullptr, nullptr, 1000};
const Page memoBsyjb = {"Memo_bsyjb", nullptr, nullptr, 400};
// Titles used by several categories. Their order matters, because checkPages() joins the visible
// headers with | and compares one string.
const char *const trainingTitles = "起始日期|终止日期|培训班（进修）名称|主办单位|培训班类别@培训班类别";
const char *const studyTitles =
    "起始日期|终止日期|院校|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/肄业";
const char *const partyTitles = "名称|届别|职务|备注";
const char *const societyTitles = "起始日期|终止日期|任职学术组织和社会团体名称|担任职务";
const char *const familyTitles = "与本人关系|姓名|出生日期|政治面貌|工作单位及职务";
const char *const postTitles = "专业技术职务|起始日期|终止日期|聘任单位";
const char *const honourTitles = "荣誉称号（奖励或荣誉名称）@奖励或荣誉名称|获奖日期（表彰日期）|授予单位";

// Starts from the controls common to all and adds those of one category. A code outside 2 to 5
// would get the common controls alone and no pages.
Expectation expectation(int code)
{
    Expectation e;
    e.controls = commonHead();
    switch (code) {
    case 2:
        e.controls += QList<Control>{
            {"ComboBox_RCLB", 40, "人才类别", "@人才类别"},
            {"ComboBox_WHCD", 20, "文化程度", "@文化程度"},
            {"ComboBox_DQLX", 20, "地区类型", "@地区类型"},
            {"ComboBox_JJQYLX", 20, "经济区域类型", "@经济区域类型"},
            {"ComboBox_ZGXW", 20, "最高学位", "@最高学位"},
            {"ComboBox_RCPYQD", 20, "人才培养渠道", "@人才培养渠道"},
            {"ComboBox_NMJSZC", 20, "农民技术职称", "@农民技术职称"},
            {"Edit_ZW", 40, "职务", nullptr},
            {"Edit_JTCYS", 10, "家庭成员数", nullptr},
            {"Edit_ZCYYAH", 200, "专长及业余爱好", nullptr},
            {"ComboBox_GHTQQK", 40, "港澳台侨情况说明", "@港澳台侨情况说明"},
            {"Edit_ZPWJ", 200, nullptr, nullptr},
        };
        // Controls that other categories do have; they catch a field carried over into a layout it
        // does not belong to.
        e.absent = {u("Edit_ZYM"), u("DT_CJGZRQ"), u("Edit_TopCJGZRQ"), u("ComboBox_QYSZQZ1")};
        // The fourth entry has no widget, so its second string lists object names of boxes instead
        // of grid titles.
        e.pages = {
            {"DBGridEhB", trainingTitles, "PXNR", 0},
            {"DBGridEhC", "起始日期|终止日期|从事经营活动|生产经营规模", "", 0},
            {"DBGridEhD", "奖励或荣誉名称@奖励或荣誉名称|级别|获奖日期|授予单位", "MC", 0},
            {nullptr,
             "ComboBox_JYFX1|Edit_ZZGM1|ComboBox_JYFX2|Edit_ZZGM2|Edit_XMYZGM1|Edit_XMYZGM2|Edit_SCYZGM1|Edit_SCYZGM2|"
             "Edit_GDZCZE|Edit_LDZJZE|Edit_ZSL|Edit_CSL|Edit_SCJYRS|Edit_GGRS|Edit_NHRS|Edit_RJSLZJE",
             nullptr, 0},
            memoYjjs,
            memoBsyjb,
        };
        e.dateOrder = {{"Edit_TopCJDPRQ", "参加党派日期格式不正确！"}};
        e.typed = {{"Edit_XM", "张三"},       {"ComboBox_RCLB", "科技带头人"},  {"ComboBox_CSD1", "江苏"},
                   {"ComboBox_CSD2", "南京"}, {"Edit_TopCJDPRQ", "2001-07-01"}, {"Edit_JTCYS", "5"},
                   {"Edit_ZZMM", "中共党员"}};
        // CSD is one column for two boxes: 江苏 and 南京 are stored with a blank between them.
        e.stored = {{"XM", "张三"},           {"RCLB", "科技带头人"}, {"CSD", "江苏 南京"},
                    {"CJDPRQ", "2001-07-01"}, {"JTCYS", "5"},         {"ZZMM", "中共党员"}};
        // Only JG, because the birthplace pair is filled in above; categories 3 to 5 leave both
        // pairs empty.
        e.blankPairs = {u("JG")};
        e.rowField = "PXBMC";
        break;
    case 3:
        e.controls += head345();
        // A line break inside a caption is part of the expected text and must match the label
        // exactly.
        e.controls += QList<Control>{
            {"ComboBox_WHCD", 20, "文化程度", "@文化程度"},
            {"ComboBox_ZGXW", 20, "最高学位", "@最高学位"},
            {"ComboBox_ZYLY", 20, "专业领域", "@专业领域"},
            {"ComboBox_ZGZT", 20, "在岗状态", "@在岗状态"},
            {"ComboBox_CSZY", 40, "从事专业", "@从事专业"},
            {"Edit_ZYJSZW", 100, "专业技术职务", nullptr},
            {"Edit_GZDW", 100, "工作单位及\n部门（全称）", nullptr},
            {"ComboBox_DWSZZQ1", 10, "单位所在政区", nullptr},
            {"ComboBox_DWSZZQ2", 20, nullptr, nullptr},
            {"Edit_XRXZZW", 100, "现任行政职务", nullptr},
            {"Edit_ZWJB", 20, "职务级别", nullptr},
            {"Edit_DWSSBM", 40, "单位隶属部门", nullptr},
            {"ComboBox_DWLSGX", 20, "单位隶属关系", "@单位隶属关系"},
            {"ComboBox_DWDJLX", 20, "单位登记类型", "@单位登记类型"},
            {"ComboBox_DWSSHY", 40, "单位所属行业", "@单位所属行业"},
            {"ComboBox_DWLB", 20, "单位类别", "@单位类别"},
            {"ComboBox_GKHY", 20, "归口行业", "@归口行业"},
            {"Edit_HJSZZ", 40, "户籍所在地", nullptr},
            {"ComboBox_GHTQQK", 40, "港澳台侨情况说明", "@港澳台侨情况说明"},
            {"DT_DXRQ1", 0, "中科院院士", nullptr},
            {"Edit_TopZKYYS1", 0, nullptr, nullptr},
            {"Edit_DRZW1", 100, nullptr, nullptr},
            {"DT_DXRQ2", 0, "工程院院士", nullptr},
            {"Edit_TopZKYYS2", 0, nullptr, nullptr},
            {"Edit_DRZW2", 100, nullptr, nullptr},
            {"Edit_ZCYYAH", 200, "专长及业余爱好", nullptr},
            {"DT_YJRQ", 0, "柔性引进日期", nullptr},
            {"Edit_TopRXYJRQ", 0, nullptr, nullptr},
            {"Edit_YJYGZDW", 100, "柔性引进原工作单位", nullptr},
            {"DT_LXGGRQ", 0, "海外留学、归国人员归国年份", nullptr},
            {"Edit_TopGGRQ", 0, nullptr, nullptr},
            {"DT_JLQRQ", 0, "取得中国\"永久居留\n权\"日期及国籍", nullptr},
            {"Edit_TopGJRQ", 0, nullptr, nullptr},
            {"Edit_GJ", 20, nullptr, nullptr},
            {"Edit_ZPWJ", 200, nullptr, nullptr},
        };
        // Hidden fields are separated by blanks and listed in the order of the model's columns.
        e.pages = {
            {"DBGridEhB", studyTitles, "", 0},
            {"DBGridEhC", trainingTitles, "PXNR", 0},
            {"DBGridEhD", "起始日期|终止日期|所在单位及部门|职务", "SZBM GZGW ZZFG", 0},
            {"DBGridEhE", partyTitles, "", 0},
            {"DBGridEhF", societyTitles, "", 0},
            {"DBGridEhG", "课题或项目名称|奖励名称|排名|获奖日期|授予单位", "", 0},
            {"DBGridEhH", honourTitles, "JB MC", 0},
            {"DBGridEhI", postTitles, "", 0},
            {"DBGridEhJ", "职务名称|起始日期|终止日期|任职单位", "", 0},
            {"DBGridEhK", "入选年份|专家类别@专家类别", "", 0},
            {"DBGridEhL", "论著（论文）名称|署名顺序|出版社或刊物名称|出版（发表）时间", "", 0},
            {"DBGridEhM", familyTitles, "GZZW", 0},
            memoYjjs,
            memoBsyjb,
        };
        // Edit_TopCJGZRQ comes last here although head345() puts it before the category's own
        // controls. The blank before 格式 in one message is part of the expected text as well.
        e.dateOrder = {{"Edit_TopCJDPRQ", "参加党派日期格式不正确！"},
                       {"Edit_TopZKYYS1", "中科院院士当选日期格式不正确！"},
                       {"Edit_TopZKYYS2", "工程院院士当选日期格式不正确！"},
                       {"Edit_TopRXYJRQ", "引进日期格式不正确！"},
                       {"Edit_TopGGRQ", "海外留学、归国人员归国日期格式不正确！"},
                       {"Edit_TopGJRQ", "取得中国\"永久居留权\"日期 格式不正确！"},
                       {"Edit_TopCJGZRQ", "参加工作日期格式不正确！"}};
        e.typed = {{"Edit_XM", "李四"},
                   {"Edit_ZYM", "李思"},
                   {"ComboBox_ZYLY", "农业"},
                   {"ComboBox_DWSZZQ1", "北京"},
                   {"ComboBox_DWSZZQ2", "东城区"},
                   {"Edit_TopRXYJRQ", "2015-03-09"},
                   {"Edit_DRZW1", "数学物理学部"},
                   {"Edit_GJ", "中国"}};
        // Box names do not give the column: Edit_TopRXYJRQ fills YJRQ, and the two boxes for
        // DWSZZQ are stored as 北京 东城区.
        e.stored = {{"XM", "李四"},         {"ZYM", "李思"},           {"ZYLY", "农业"}, {"DWSZZQ", "北京 东城区"},
                    {"YJRQ", "2015-03-09"}, {"DRZW1", "数学物理学部"}, {"GJ", "中国"}};
        e.blankPairs = {u("JG"), u("CSD")};
        e.rowField = "YX";
        break;
    case 4:
        e.controls += head345();
        e.controls += QList<Control>{
            {"ComboBox_XL", 40, "学历", "@文化程度"},
            {"ComboBox_XW", 40, "学位", "@最高学位"},
            {"ComboBox_QYXZ", 40, "企业性质", "@企业性质"},
            {"ComboBox_QYSZQZ1", 10, "企业所在政区", nullptr},
            {"ComboBox_QYSZQZ2", 20, nullptr, nullptr},
            {"Edit_QYSSBM", 30, "企业所属部门", nullptr},
            {"ComboBox_QYLB", 40, "企业类别", "@企业类别"},
            {"Edit_HJSZZ", 40, "户籍所在地", nullptr},
            {"ComboBox_GHTQQK", 20, "港澳台侨情况说明", "@港澳台侨情况说明"},
            {"Edit_QYQC", 60, "企业全称", nullptr},
            {"Edit_XRXZZW", 100, "现任行政职务", nullptr},
            {"Edit_XRDNZW", 100, "现任党内职务", nullptr},
            {"Edit_XRSHZW", 100, "现任社会职务", nullptr},
            {"Edit_ZYJSZW", 100, "专业技术职务", nullptr},
            {"ComboBox_ZYZG", 40, "执业资格", "@执业资格"},
            {"Edit_ZCYYAH", 200, "专长及业余爱好", nullptr},
            {"DT_JLQRQ", 0, "取得中国\"永久居留权\"日期及国籍", nullptr},
            {"Edit_TopJLQRQ", 0, nullptr, nullptr},
            {"Edit_GJ", 20, nullptr, nullptr},
            {"Edit_ZPWJ", 100, nullptr, nullptr},
        };
        // This category has ComboBox_XL and ComboBox_XW instead, filled from the same two
        // dictionary types.
        e.absent = {u("ComboBox_WHCD"), u("ComboBox_ZGXW")};
        // Pages B and C have the same titles and hidden fields; widget name and table tell them
        // apart.
        e.pages = {
            {"DBGridEhB",
             "起始日期|终止日期|院校系及专业|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/"
             "肄业",
             "XY XB ZY", 0},
            {"DBGridEhC",
             "起始日期|终止日期|院校系及专业|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/"
             "肄业",
             "XY XB ZY", 0},
            {"DBGridEhD", "起始日期|终止日期|培训班（进修）名称|主办单位|培训班类别@培训班类别|主要培训进修内容", "",
             0},
            {"DBGridEhE", "起始日期|终止日期|所在单位及部门|职务|主要职责分工", "SZBM GZGW", 0},
            {"DBGridEhF", partyTitles, "", 0},
            {"DBGridEhG", societyTitles, "", 0},
            {"DBGridEhH", "课题或项目名称|奖励名称@奖励或荣誉名称|排名|获奖日期|授予单位", "", 0},
            {"DBGridEhI", honourTitles, "JB MC", 0},
            {"DBGridEhJ", postTitles, "", 0},
            {"DBGridEhK", "奖励或荣誉称号@奖励或荣誉名称|获奖日期|授予单位", "", 0},
            {"DBGridEhL", familyTitles, "GZZW", 0},
            memoYjjs,
            memoBsyjb,
        };
        // Edit_TopJLQRQ is this category's box for the date that category 3 takes in Edit_TopGJRQ.
        e.dateOrder = {{"Edit_TopCJDPRQ", "参加党派日期格式不正确！"},
                       {"Edit_TopJLQRQ", "取得中国永久居留权日期格式不正确！"},
                       {"Edit_TopCJGZRQ", "参加工作日期格式不正确！"}};
        e.typed = {{"Edit_XM", "王五"},
                   {"ComboBox_XL", "研究生"},
                   {"ComboBox_XW", "博士"},
                   {"ComboBox_QYSZQZ1", "上海"},
                   {"ComboBox_QYSZQZ2", "浦东"},
                   {"Edit_TopJLQRQ", "2012-12-12"},
                   {"Edit_QYQC", "某集团有限公司"}};
        e.stored = {{"XM", "王五"},          {"XL", "研究生"},        {"XW", "博士"},
                    {"QYSZQZ", "上海 浦东"}, {"JLQRQ", "2012-12-12"}, {"QYQC", "某集团有限公司"}};
        e.blankPairs = {u("JG"), u("CSD")};
        // The visible column for school and subject; XY, XB and ZY are hidden on this page.
        e.rowField = "YXXZY";
        break;
    case 5:
        e.controls += head345();
        e.controls += QList<Control>{
            {"ComboBox_ZGZT", 20, "在岗状态", "@在岗状态"},
            {"ComboBox_WHCD", 20, "文化程度", "@文化程度"},
            {"ComboBox_ZGXW", 20, "最高学位", "@最高学位"},
            {"Edit_GZDW", 100, "工作单位\n（全称）", nullptr},
            {"ComboBox_DWXZ", 20, "单位性质", "@单位性质"},
            {"Edit_DWSSBM", 40, "单位隶属部门", nullptr},
            {"ComboBox_DWLSGX", 20, "单位隶属关系", "@单位隶属关系"},
            {"ComboBox_DWSSHY", 40, "单位所属行业", "@单位所属行业"},
            {"ComboBox_DWSZZQ1", 10, "单位所在政区", nullptr},
            {"ComboBox_DWSZZQ2", 20, nullptr, nullptr},
            {"ComboBox_CSGZ", 40, "从事职业\n（工种）", "@从事职业（工种）"},
            {"ComboBox_JNDJ", 20, "技能等级", "@技能等级"},
            {"DT_DJRQ", 0, "取得最高技能等级时间", nullptr},
            {"Edit_TopQDDJRQ", 0, nullptr, nullptr},
            {"ComboBox_JNZW", 20, "技能职务", "@技能职务"},
            {"DT_PYRQ", 0, "聘用时间", nullptr},
            {"Edit_TopPYRQ", 0, nullptr, nullptr},
            {"Edit_HJSZZ", 40, "户籍所在地", nullptr},
            {"ComboBox_GHTQQK", 20, "港澳台侨情况说明", "@港澳台侨情况说明"},
            {"Edit_JNZC", 40, "技能专长", nullptr},
            {"DT_YJRQ", 0, "柔性引进日期", nullptr},
            {"Edit_TopYJRQ", 0, nullptr, nullptr},
            {"Edit_YJYGZDW", 100, "柔性引进原工作单位", nullptr},
            {"Edit_ZPWJ", 200, nullptr, nullptr},
        };
        // Present in categories 2, 3 and 4, but not here.
        e.absent = {u("Edit_ZCYYAH")};
        e.pages = {
            {"DBGridEhB", studyTitles, "", 0},
            {"DBGridEhC", trainingTitles, "PXNR", 0},
            {"DBGridEhD", "起始日期|终止日期|所在单位及部门|工作岗位", "SZBM ZW ZZFG", 0},
            {"DBGridEhE", partyTitles, "", 0},
            {"DBGridEhF", societyTitles, "", 0},
            {"DBGridEhG", "起始日期|终止日期|课题或项目名称|成果名称|完成人排序", "", 0},
            {"DBGridEhH", "荣誉称号@奖励或荣誉名称|获奖日期|授予单位|级别@级别|名次", "", 0},
            {"DBGridEhI", "论著（论文）名称|出版（发表）时间|署名顺序|出版社或刊物名称", "", 0},
            {"DBGridEhJ", familyTitles, "GZZW", 0},
            memoYjjs,
            memoBsyjb,
        };
        // The wording differs between categories: for Edit_TopCJGZRQ it is 时间 here and 日期 in
        // categories 3 and 4.
        e.dateOrder = {{"Edit_TopCJDPRQ", "参加党派日期格式不正确！"},
                       {"Edit_TopQDDJRQ", "取得最高技能等级时间格式不正确！"},
                       {"Edit_TopPYRQ", "聘用时间格式不正确！"},
                       {"Edit_TopYJRQ", "柔性引进时间格式不正确！"},
                       {"Edit_TopCJGZRQ", "参加工作时间格式不正确！"}};
        e.typed = {{"Edit_XM", "赵六"},
                   {"ComboBox_CSGZ", "车工"},
                   {"Edit_TopQDDJRQ", "2010-01-02"},
                   {"Edit_TopPYRQ", "2011-02-03"},
                   {"ComboBox_DWSZZQ1", "广东"},
                   {"ComboBox_DWSZZQ2", "广州"},
                   {"Edit_JNZC", "数控"}};
        // DJRQ is filled from Edit_TopQDDJRQ, so this also shows that the box is tied to the right
        // column.
        e.stored = {{"XM", "赵六"},         {"CSGZ", "车工"},        {"DJRQ", "2010-01-02"},
                    {"PYRQ", "2011-02-03"}, {"DWSZZQ", "广东 广州"}, {"JNZC", "数控"}};
        e.blankPairs = {u("JG"), u("CSD")};
        e.rowField = "YX";
        break;
    }
    return e;
}

// A widget of another kind, or a null pointer, reads as empty text, so an expected empty text
// alone does not prove that the box exists.
QString textOf(QWidget *widget)
{
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    return {};
}

// Sets the text without key events and so past a line edit's validator. On a combo box it works
// only if the box is editable.
void setTextOf(QWidget *widget, const QString &text)
{
    if (auto *box = qobject_cast<QComboBox *>(widget))
        box->setEditText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(text);
}

// Null for a combo box that is not editable, which makes checkControls() fail where a limit is
// expected.
QLineEdit *typingBox(QWidget *widget)
{
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->lineEdit();
    return qobject_cast<QLineEdit *>(widget);
}

// How many characters of a long typed run the box keeps; digits where letters are refused.
int typedLimit(QLineEdit *edit, int max)
{
    // Types three characters more than allowed: with a limit of 6, nine keys must leave 6. A box
    // that refuses letters stays empty after the first round and gets digits in the second. Both
    // are ASCII, one GBK byte each, so the count of characters equals the count of bytes.
    for (const char c : {'a', '1'}) {
        edit->clear();
        QTest::keyClicks(edit, QString(max + 3, QLatin1Char(c)));
        if (!edit->text().isEmpty())
            break;
    }
    const int kept = int(edit->text().size());
    // Leaves the box blank, because later steps of layout() use the same form.
    edit->clear();
    return kept;
}

QStringList expectedItems(const char *items)
{
    const QString text = u(items);
    // @民族 becomes the single seeded name 民族甲, while 男/女 becomes two items.
    if (text.startsWith(QLatin1Char('@')))
        return {seededName(text.mid(1))};
    return text.split(QLatin1Char('/'));
}

} // namespace

class TestLayouts2to5 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void businessPageOfCategory2();

private:
    CategoryForm *makeForm(int code);
    QWidget *widget(const char *name) const;
    void checkControls(const Expectation &e);
    void checkPages(const Expectation &e);
    void checkDateOrder(const Expectation &e);
    void checkSaveAndLoad(const Expectation &e);
    void saved();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Store> m_store;
    ScriptedPrompt m_prompt;
    AppContext m_ctx;
    std::unique_ptr<QWidget> m_widget;
    // Borrowed from m_widget, which owns the form; null if the widget made is not a CategoryForm.
    CategoryForm *m_form = nullptr;
};

void TestLayouts2to5::init()
{
    // The directory comes first, then the store inside it, then the context that points to the
    // store and to m_prompt.
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = makeTestStore(m_dir->path());
    QVERIFY(m_store);
    m_ctx = makeTestContext(m_dir->path(), m_store.get(), &m_prompt);
    m_ctx.Session = {QStringLiteral("lr01"), QStringLiteral("王五"), QStringLiteral("录入员")};
    // The prompt is a member and outlives a row, so earlier messages have to be removed.
    m_prompt.clear();

    // One name for every type the delivered dictionary has: a layout naming any other type
    // shows an empty list, which the item checks catch.
    QFile file(qEnvironmentVariable("XXCJ_SOURCE_DIR") + QStringLiteral("/data/dictionary.txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    int id = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Only the bracketed type headings are used; the names listed under them are skipped. [民族]
        // adds one row of type 民族 with the name 民族甲.
        if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
            continue;
        const QString type = line.mid(1, line.size() - 2);
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into jcxx (ID, NAME, Type) values (?, ?, ?)"),
                                 {++id, seededName(type), type}));
    }
    // id has counted the types. Too few would mean the headings were not recognised, and later
    // failures would point at the layouts instead.
    QVERIFY(id > 40);
}

void TestLayouts2to5::cleanup()
{
    // Taken down in reverse order: the form works with the store through m_ctx, and the store
    // lives in the directory.
    m_form = nullptr;
    m_widget.reset();
    m_store.reset();
    m_dir.reset();
}

CategoryForm *TestLayouts2to5::makeForm(int code)
{
    // reset() deletes a form made earlier in the same test. The cast gives null for any other
    // widget, so callers test the result.
    m_widget.reset(createCategoryForm(m_ctx, code));
    m_form = qobject_cast<CategoryForm *>(m_widget.get());
    if (m_form)
        m_form->show();
    return m_form;
}

QWidget *TestLayouts2to5::widget(const char *name) const
{
    // Searches the whole form, not one page, and gives null for an unknown name.
    return m_form->findChild<QWidget *>(u(name));
}

// Judges a save by its messages: the success text must be the only one, so a complaint or question
// from the form fails the test. The prompt is cleared first to leave out older messages.
void TestLayouts2to5::saved()
{
    m_prompt.clear();
    m_form->BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("信息保存成功！")});
}

void TestLayouts2to5::layout_data()
{
    QTest::addColumn<int>("code");
    for (int code = 2; code <= 5; ++code)
        QTest::newRow(qPrintable(findCategory(code)->key)) << code;
}

void TestLayouts2to5::layout()
{
    QFETCH(int, code);
    const Expectation e = expectation(code);
    QVERIFY(makeForm(code));
    QCOMPARE(m_form->objectName(), findCategory(code)->formClass);
    // checkSaveAndLoad() relies on this start in New mode, because its first save has to create
    // the person.
    QCOMPARE(m_form->EditMode(), CategoryForm::Mode::New);

    checkControls(e);
    // A failed QCOMPARE or QVERIFY leaves only the helper it stands in. Without this question the
    // next helper would go on with widgets that may be missing.
    if (QTest::currentTestFailed())
        return;
    checkPages(e);
    if (QTest::currentTestFailed())
        return;
    checkDateOrder(e);
    if (QTest::currentTestFailed())
        return;
    checkSaveAndLoad(e);
}

void TestLayouts2to5::checkControls(const Expectation &e)
{
    const QList<QLabel *> labels = m_form->findChildren<QLabel *>();
    for (const Control &c : e.controls) {
        QWidget *control = widget(c.name);
        QVERIFY2(control, c.name);
        if (c.label) {
            // The label is found through its buddy, so a right caption tied to the wrong control
            // fails too.
            const auto named =
                std::find_if(labels.begin(), labels.end(), [control](QLabel *l) { return l->buddy() == control; });
            QVERIFY2(named != labels.end(), c.name);
            QCOMPARE((*named)->text(), u(c.label));
        }
        if (c.max > 0) {
            QLineEdit *edit = typingBox(control);
            QVERIFY2(edit, c.name);
            // A read-only box ignores keys, so its limit is read from the property instead of
            // being tried out.
            if (edit->isReadOnly())
                QCOMPARE(edit->maxLength(), c.max);
            else
                QVERIFY2(typedLimit(edit, c.max) == c.max, c.name);
        }
        if (c.items) {
            auto *box = qobject_cast<QComboBox *>(control);
            QVERIFY2(box, c.name);
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            // Compares the whole list in order, so extra, missing or rearranged items fail.
            QCOMPARE(items, expectedItems(c.items));
        }
    }
    for (const QString &name : e.absent)
        QVERIFY2(!m_form->findChild<QWidget *>(name), qPrintable(name));
}

void TestLayouts2to5::checkPages(const Expectation &e)
{
    const CategoryDef &def = m_form->categoryDef();
    // One more than the table lists, for page A; therefore page k of the form belongs to entry k -
    // 1 of the tabs and of the expectation.
    QCOMPARE(m_form->pageControl()->count(), e.pages.size() + 1);
    QCOMPARE(def.tabs.size(), e.pages.size());
    for (int k = 1; k <= e.pages.size(); ++k) {
        const Page &page = e.pages.at(k - 1);
        // Pages of each kind have a model, memo and single-row pages included, so the table is
        // compared before the kinds part.
        SubRecordModel *model = m_form->subRecords(k);
        QVERIFY(model);
        QCOMPARE(model->table(), def.tabs.at(k - 1).table);
        if (page.memoMax > 0) {
            auto *memo = qobject_cast<GbkMemo *>(widget(page.widget));
            // The search covers the whole form, so the ancestor test is what proves that the memo
            // sits on page k.
            QVERIFY2(memo && m_form->recordPage(k)->isAncestorOf(memo), page.widget);
            QCOMPARE(memo->maxBytes(), page.memoMax);
            continue;
        }
        if (!page.widget) {
            RecordPage *record = m_form->recordPage(k);
            // Asks the page itself, so a box placed on another page is not found.
            QVERIFY(record);
            for (const QString &name : u(page.titles).split(QLatin1Char('|')))
                QVERIFY2(record->findChild<QWidget *>(name), qPrintable(name));
            continue;
        }
        SubRecordGrid *grid = m_form->grid(k);
        QVERIFY2(grid && grid->view()->objectName() == u(page.widget), page.widget);
        QStringList titles;
        QStringList hidden;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->view()->isColumnHidden(c)) {
                // Hidden key columns are left out of the comparison. A visible one would appear
                // among the titles and fail there.
                if (!model->isKeyColumn(c))
                    hidden << model->columns().at(c).name;
                continue;
            }
            QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            const QStringList pick = model->columns().at(c).pickList;
            // Rebuilds the notation of the tables. A dictionary list holds one seeded name, so
            // 专业类别甲 loses its last character and gives 专业类别@专业类别; a fixed list is joined to
            // 毕业/结业/肄业.
            if (!pick.isEmpty())
                title += QLatin1Char('@') + (pick.size() == 1 ? pick.first().chopped(1) : pick.join(QLatin1Char('/')));
            titles << title;
        }
        // Joined into one string, so number, order and pick lists of the columns are compared at
        // once.
        QCOMPARE(titles.join(QLatin1Char('|')), u(page.titles));
        QCOMPARE(hidden.join(QLatin1Char(' ')), u(page.hidden));
    }
}

void TestLayouts2to5::checkDateOrder(const Expectation &e)
{
    // With number and name filled in, the dates are all that is left for a save to complain about.
    setTextOf(widget("Edit_IDCARD"), kNumber);
    setTextOf(widget("Edit_XM"), QStringLiteral("张三"));
    // All dates are made bad before the first save, otherwise the order of the complaints would
    // not show. Month 13 is made of allowed characters and fails only as a date.
    for (const auto &[box, message] : e.dateOrder)
        setTextOf(widget(box), QStringLiteral("2008-13-01"));
    // Each save reports the first bad date left; mending it lets the next one through.
    for (const auto &[box, message] : e.dateOrder) {
        m_prompt.clear();
        m_form->BtnSaveClick();
        // Exactly one message per save: the save must stop at the first bad date and not list the
        // rest.
        QCOMPARE(m_prompt.shown.size(), 1);
        QCOMPARE(m_prompt.shown.first().kind, QStringLiteral("hint"));
        QCOMPARE(m_prompt.shown.first().text, u(message));
        // Emptying is enough to mend it, because an empty date is allowed.
        setTextOf(widget(box), QString());
    }
    // No save follows the last mended date, so the table must still be empty; the refused saves
    // may not leave a partial row.
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from t_jbqk")), QStringLiteral("0"));
    // The form holds unsaved input, so the answer must be waiting before the click. Afterwards the
    // form is blank, as checkSaveAndLoad() needs it.
    m_prompt.hintAnswers.enqueue(false);
    m_form->BtnNewClick();
    QVERIFY(textOf(widget("Edit_IDCARD")).isEmpty());
}

void TestLayouts2to5::checkSaveAndLoad(const Expectation &e)
{
    const int code = m_form->categoryDef().code;
    setTextOf(widget("Edit_IDCARD"), kNumber);
    // Setting the text moves no focus, so the exit handler is called directly. It takes the birth
    // date from the number, which is why CSRQ is expected below though it is not typed.
    m_form->Edit_IDCARDExit();
    for (const Typed &t : e.typed)
        setTextOf(widget(t.widget), u(t.text));
    saved();
    const qlonglong ryid = m_form->PersonId().toLongLong();
    // The first save gives the person an id, and the rows of the other pages are compared with it
    // below.
    QVERIFY(ryid > 0);

    // A row on page B, stored by the next save.
    m_form->pageControl()->setCurrentIndex(1);
    SubRecordModel *model = m_form->subRecords(1);
    // The new row is row 0, as nothing was stored for this person before.
    QVERIFY(m_form->grid(1)->appendRow());
    model->enterText(0, model->columnIndex(u(e.rowField)), QStringLiteral("行一"));
    saved();
    // Only the last column was typed in; id, number and category code must have been put into the
    // row by the form.
    const auto rows = m_store->query(
        QStringLiteral("select RYID, IDCARD, RCLX, \"%1\" from \"%2\"").arg(u(e.rowField), model->table()));
    QVERIFY(rows && rows->rows.size() == 1);
    QCOMPARE(rows->rows.first(), (QVariantList{ryid, kNumber, qlonglong(code), QStringLiteral("行一")}));

    const auto person = m_store->query(QStringLiteral("select * from t_jbqk"));
    QVERIFY(person && person->rows.size() == 1);
    const QVariantList &row = person->rows.first();
    auto at = [&](const QString &column) { return row.at(person->indexOf(column)); };
    // Columns with a definite value. The loop below judges the rest of the schema's columns by
    // rule, so a column written by mistake is noticed as well.
    QMap<QString, QVariant> expected;
    expected.insert(QStringLiteral("RYID"), ryid);
    expected.insert(QStringLiteral("IDCARD"), kNumber);
    expected.insert(QStringLiteral("RCLX"), qlonglong(code));
    expected.insert(QStringLiteral("ZT"), qlonglong(0));
    expected.insert(QStringLiteral("CSRQ"), QStringLiteral("1949-12-31"));
    for (const QString &pair : e.blankPairs)
        expected.insert(pair, QStringLiteral(" "));
    for (const Stored &s : e.stored)
        expected.insert(u(s.column), u(s.value));
    const TableDef *table = schemaTable(QStringLiteral("t_jbqk"));
    const QStringList &written = m_form->categoryDef().writeList;
    for (const ColumnDef &column : table->columns) {
        const QVariant value = at(column.name);
        if (expected.contains(column.name)) {
            QCOMPARE(value, expected.value(column.name));
        } else if (!written.contains(column.name)) {
            // A column outside the category's write list must stay NULL.
            QVERIFY2(value.isNull(), qPrintable(column.name));
        } else if (column.kind == ColumnKind::Date) {
            // A date left empty is stored as NULL, unlike the text columns in the next branch.
            QVERIFY2(value.isNull(), qPrintable(column.name));
        } else {
            // Written but left empty means an empty text, not NULL; both halves of the condition
            // are needed to tell the two apart.
            QVERIFY2(!value.isNull() && value.toString().isEmpty(),
                     qPrintable(column.name + QStringLiteral(": ") + value.toString()));
        }
    }

    // Loaded again after a blank form, the person shows what was typed.
    m_prompt.clear();
    m_form->BtnNewClick();
    // Everything has been saved, so New must not ask about lost input.
    QVERIFY(m_prompt.shown.isEmpty());
    // Shows that the form is really blank; otherwise the comparison after loading could pass on
    // leftover text.
    QVERIFY(textOf(widget("Edit_XM")).isEmpty());
    m_form->showChosenPerson(kNumber, QString::number(ryid));
    for (const Typed &t : e.typed)
        QCOMPARE(textOf(widget(t.widget)), u(t.text));
    QCOMPARE(m_form->subRecords(1)->rowCount(), 1);
    // Filling the boxes from the store must not count as a change, or the next New would ask about
    // saving.
    QVERIFY(!m_form->IsModified());

    // A stored person's new number keeps the birth date in these categories.
    auto *birth = m_form->findChild<QDateEdit *>(QStringLiteral("DT_CSRQ"));
    // A date that neither number holds, so the last comparison shows that the exit handler left it
    // alone: 1980-05-06 would mean it was taken from the new number.
    birth->setDate(QDate(1960, 1, 1));
    setTextOf(widget("Edit_IDCARD"), kOtherNumber);
    m_form->Edit_IDCARDExit();
    QCOMPARE(birth->date(), QDate(1960, 1, 1));
}

void TestLayouts2to5::businessPageOfCategory2()
{
    QVERIFY(makeForm(2));
    auto *members = qobject_cast<QLineEdit *>(widget("Edit_JTCYS"));
    // The letter is refused while typing, leaving 007; the leading zeros go only when editing
    // ends.
    QTest::keyClicks(members, QStringLiteral("0a07"));
    QCOMPARE(members->text(), QStringLiteral("007"));
    // Emitted by hand, since the focus does not leave the box in this test.
    emit members->editingFinished();
    QCOMPARE(members->text(), QStringLiteral("7"));

    setTextOf(widget("Edit_IDCARD"), kNumber);
    setTextOf(widget("Edit_XM"), QStringLiteral("张三"));
    // The person is saved first, before page E is filled in.
    saved();
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select JTCYS from t_jbqk")), QStringLiteral("7"));

    // Page E: each first level offers the dictionary of its own second level.
    m_form->pageControl()->setCurrentIndex(4);
    auto *first = qobject_cast<QComboBox *>(widget("ComboBox_JYFX1"));
    auto *second = qobject_cast<QComboBox *>(widget("ComboBox_JYFX2"));
    QVERIFY(first && second);
    // No first level has been chosen yet, so there is nothing to offer.
    QCOMPARE(second->count(), 0);
    QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(first->currentText(), QStringLiteral("种植业"));
    QCOMPARE(second->count(), 1);
    // The dictionary type is put together as 经营方向_ plus the first level; init() seeded that type
    // with one name ending in 甲.
    QCOMPARE(second->itemText(0), QStringLiteral("经营方向_种植业甲"));
    QTest::keyClick(second, Qt::Key_Down);
    QCOMPARE(second->currentText(), QStringLiteral("经营方向_种植业甲"));
    saved();
    // Read back from the page's own table, which shows that a value picked by key reaches the row
    // and not only the box.
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select JYFX2 from t_scjyqk")), QStringLiteral("经营方向_种植业甲"));

    // A new first level empties the second level in the row as well as on screen.
    QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(second->itemText(0), QStringLiteral("经营方向_养殖业甲"));
    QCOMPARE(second->currentText(), QString());
    // The form was clean after the save, so the change of the first level alone must mark it as
    // modified.
    QVERIFY(m_form->IsModified());
    // Walks down to the last item, 其他, for which the second level has nothing to offer.
    while (first->currentIndex() < first->count() - 1)
        QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(first->currentText(), QStringLiteral("其他"));
    QCOMPARE(second->count(), 0);

    auto *assets = qobject_cast<QLineEdit *>(widget("Edit_GDZCZE"));
    // Digits and the decimal point are kept and the letters dropped, so 12a.5x leaves 12.5.
    QTest::keyClicks(assets, QStringLiteral("12a.5x"));
    QCOMPARE(assets->text(), QStringLiteral("12.5"));
    QTest::keyClicks(qobject_cast<QLineEdit *>(widget("Edit_SCJYRS")), QStringLiteral("12"));
    saved();
    const auto rows = m_store->query(QStringLiteral("select RYID, RCLX, JYFX1, JYFX2, GDZCZE, SCJYRS from t_scjyqk"));
    QVERIFY(rows && rows->rows.size() == 1);
    // JYFX2 is empty text after the change of the first level. GDZCZE comes back as text, SCJYRS
    // as an integer, though both were typed as characters.
    QCOMPARE(rows->rows.first(), (QVariantList{m_form->PersonId().toLongLong(), qlonglong(2), QStringLiteral("其他"),
                                               QString(), QStringLiteral("12.5"), qlonglong(12)}));
}

QTEST_MAIN(TestLayouts2to5)
#include "tst_layouts_2to5.moc"
