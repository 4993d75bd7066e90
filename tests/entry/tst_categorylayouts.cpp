/*
 * Checks eleven data-entry forms against tables of expected layout, then drives each form through
 * typing, saving, reloading and deleting. A builder function per category returns the expected
 * controls, date messages and pages, and caseFor() picks one by its code. The main test types into
 * every listed control and collects the results by column; that one map is later compared with the
 * stored row and with the reloaded form. Each test run starts with a fresh fixture and one seeded
 * name per dictionary type, so a wrong list shows up as a wrong item. The remaining tests cover
 * date check order, birth dates and one linked pair of lists.
 */
#include "entry/CategoryForm.h"

#include "entry/CategoryCatalogue.h"
#include "entry/CategoryForms.h"
#include "entry/RecordPage.h"
#include "entry/SubRecordGrid.h"
#include "entry/SubRecordModel.h"
#include "shell/AppContext.h"
#include "shell/GbkText.h"
#include "store/Schema.h"
#include "tests/support/IdentityNumbers.h"
#include "tests/support/StoreFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

// The forms of categories 1 to 11 against their written layouts: every control with its caption,
// limit and choices, every page with its titles, pick lists and hidden columns, a save that
// stores what the category writes and loads back, the order of the date checks, and what a new
// identity number does to the birth date.

namespace {

// The kind decides how categories() drives a control and reads it back. Text is a plain line edit,
// Choice an editable list, FixedList a list that takes no typing, Pair two lists sharing one
// column, Date a text box with a date picker beside it, and Picker a list that fills a text box.
enum class Kind { Text, Choice, FixedList, Pair, Date, Picker };

// A control of page A. Choices are "@type" for a dictionary (the test database holds one name per
// type) or "a/b" for fixed items. The caption is the label that names the control; empty where
// the control stands beside the previous one without a caption of its own.
struct Control {
    // The helper functions below fill only the members their kind uses; the rest keep these
    // defaults. A new kind needs a branch in both switches of categories(), one for typing and one
    // for reading back.
    Kind kind = Kind::Text;
    // A pair's stem is not itself a widget name: the tests append 1 for the province box and 2 for
    // the city box, so ComboBox_JG stands for ComboBox_JG1 and ComboBox_JG2.
    QString name;   // the box; a pair's stem; a date field's text box; the picker's list
    QString second; // a date field's picker; the picker's text box
    // The column of t_jbqk that receives the value. It is also the key of the value map, so it
    // must be unique within a category, and it may differ from the widget's name, as with
    // Edit_DWLSBM, which is stored in DWSSBM.
    QString column;
    // Limits are counted in characters for line edits and editable lists. Zero is left for kinds
    // whose first box is not tested for length: fixed lists, dates and pickers.
    int max = 0;  // the box; a pair's province box
    int max2 = 0; // a pair's city box; the picker's text box
    QString choices;
    // A label counts as the caption only when its buddy is the control, so the text must be
    // matched through the buddy link and not by position.
    QString caption;
};

// A page after A: a grid with its visible titles ("title@choices", joined by "|") and its hidden
// columns other than the keys ("field@choices", joined by blanks), a memo with its limit, or the named boxes of a single-row page.
struct Page {
    // Grid is the default kind. Boxes and Memo pages are both reached through recordPage() in the
    // tests, while a grid page is reached through grid().
    enum { Grid, Boxes, Memo } kind = Grid;
    QString widget;
    QString titles; // a grid's titles; the boxes of a single-row page, joined by "|"
    // The order is that of the model's columns. For example "JB@级别 MC" means a hidden JB with the
    // dictionary list 级别, followed by a hidden MC without any list.
    QString hidden;
    int memoMax = 0;
};

// The whole expectation for one category. The number of Date controls must equal the number of
// date checks, and pages must stand in the order of the category's tabs, since both are compared
// by count or index.
struct Case {
    QList<Control> controls;
    // Kept as plain C strings so that the column can be passed straight to QVERIFY2 as the failure
    // text; u8() converts them where a QString is needed.
    QList<std::pair<const char *, const char *>> dateChecks; // column, message, in the order of the checks
    QList<Page> pages;
    QStringList headings;
    QStringList absent;                 // controls other categories have and this one must not
    // No value means the set is not checked, while an empty list is a real claim: every column of
    // the write list has a control. Categories 6 and 11 make that claim, and category 7 names four
    // exceptions.
    std::optional<QStringList> unbound; // write-list columns without a control, where listed
};

// The tables hold Chinese text in ordinary char literals, so this relies on those literals being
// UTF-8. With another execution character set every caption and title comparison would fail.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Lets a list of plain literals initialise a QStringList in one expression, for the headings,
// absent controls and unbound columns.
QStringList u8s(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << u8(t);
    return out;
}

// Common base of the control helpers. It sets what all kinds share and leaves second, max2 and
// choices empty for the caller to add, so a helper that forgets one of them yields an empty string
// or zero and not a compile error.
Control control(Kind kind, const char *name, const char *column, int max, const char *caption)
{
    Control c;
    c.kind = kind;
    c.name = u8(name);
    c.column = u8(column);
    c.max = max;
    c.caption = u8(caption);
    return c;
}

// The name says nothing about the widget class. text() demands a line edit even for a name such as
// ComboBox_SXZY in category 6 or ComboBox_CSGZ in categories 8 and 9.
Control text(const char *name, const char *column, int max, const char *caption)
{
    return control(Kind::Text, name, column, max, caption);
}

// The limit applies to text typed into the list's edit field. The items themselves are not checked
// against it.
Control choice(const char *name, const char *column, int max, const char *choices, const char *caption)
{
    Control c = control(Kind::Choice, name, column, max, caption);
    c.choices = u8(choices);
    return c;
}

// There is no limit parameter because nothing can be typed into such a list. Its choices must have
// at least two items, as the test selects index 0 or 1.
Control fixed(const char *name, const char *column, const char *choices, const char *caption)
{
    Control c = control(Kind::FixedList, name, column, 0, caption);
    c.choices = u8(choices);
    return c;
}

// The list comes first and the text box second. It is the text box whose content is stored and
// whose limit is tested, so the limit goes into max2 and max stays zero.
Control picker(const char *list, const char *textBox, const char *column, int textMax, const char *choices,
               const char *caption)
{
    Control c = control(Kind::Picker, list, column, 0, caption);
    c.second = u8(textBox);
    c.max2 = textMax;
    c.choices = u8(choices);
    return c;
}

// Both boxes are stored in one column as province, one blank, city. With limits 10 and 35 the
// longest stored value is therefore 10 + 1 + 35 = 46 characters.
Control pair(const char *stem, const char *column, int provinceMax, int cityMax, const char *caption)
{
    Control c = control(Kind::Pair, stem, column, provinceMax, caption);
    c.max2 = cityMax;
    return c;
}

// The text box is what the tests type into and read back. The picker is needed for the caption,
// because the label's buddy is the picker and not the text box.
Control date(const char *textBox, const char *pickerName, const char *column, const char *caption)
{
    Control c = control(Kind::Date, textBox, column, 0, caption);
    c.second = u8(pickerName);
    return c;
}

// The name is compared with the object name of the grid's view, not of the grid widget around it.
Page grid(const char *name, const char *titles, const char *hidden)
{
    return {Page::Grid, u8(name), u8(titles), u8(hidden), 0};
}

// Such a page has no widget name of its own here; each listed box is searched for inside the
// record page, so a box with the right name on another page does not pass.
Page boxes(const char *names)
{
    return {Page::Boxes, QString(), u8(names), QString(), 0};
}

// The limit is compared with maxBytes(), so it counts bytes, whereas the limits of controls count
// characters.
Page memo(const char *name, int max)
{
    return {Page::Memo, u8(name), QString(), QString(), max};
}

// Category 1, fgyzrc.
Case category1()
{
    Case c;
    // A control's position in this list matters beyond reading order: its index picks the letter
    // or digit typed into it. Moving an entry changes the test data but not the expectation,
    // because both come from the same index.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        text("Edit_ZYM", "ZYM", 20, "曾用名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        pair("ComboBox_JG", "JG", 10, 35, "籍贯"),
        pair("ComboBox_CSD", "CSD", 10, 35, "出生地"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        choice("ComboBox_JKZK", "JKZK", 10, "@健康状况", "健康状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "@政治面貌注释", "政治面貌注释"),
        text("Edit_ZWYZ", "ZWYZ", 80, "掌握语种"),
        choice("ComboBox_WHCD", "WHCD", 20, "@文化程度", "文化程度"),
        choice("ComboBox_ZGXW", "ZGXW", 20, "@最高学位", "最高学位"),
        date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ", "参加工作日期"),
        choice("ComboBox_CSZYLB", "CSZYLB", 20, "@从事专业类别", "从事专业类别"),
        choice("ComboBox_ZYZG", "ZYZG", 40, "@执业资格", "执业资格"),
        text("Edit_ZYJSZW", "ZYJSZW", 100, "专业技术职务"),
        text("Edit_SZQYMC", "SZQYMC", 100, "所在企业名称"),
        text("Edit_ZW", "ZW", 40, "职务"),
        choice("ComboBox_DQYQSF", "DQYQSF", 20,
               "干部/聘用制干部/工人/学生/军人/武警/城市其他人员/乡镇农村人员/其他人员/境外人员", "到企业前身份"),
        pair("ComboBox_QYSZQZ", "QYSZQZ", 10, 20, "企业所在政区"),
        text("Edit_ZCYYAH", "ZCYYAH", 200, "专长及业余爱好"),
        choice("ComboBox_GHTQQK", "GHTQQK", 40, "@港澳台侨情况说明", "港澳台侨情况说明"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址及邮政编码"),
        text("Edit_JTYZBM", "JTYZBM", 6, ""),
        text("Edit_QYZZ", "QYZZ", 100, "企业住址及邮政编码"),
        text("Edit_QYYZBM", "QYYZBM", 6, ""),
        text("Edit_BGDH", "BGDH", 20, "办公电话"),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
    };
    // Two Date controls above and two messages here. The order is the order in which a save
    // reports them, which dateCheckOrder() follows by mending one date at a time.
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"}, {"CJGZRQ", "参加工作日期格式不正确！"}};
    // The first entry is page 1, the one after page A. Here the single-row page is number 8 and
    // the memos are 10 and 11, which is also what the test types into them: memo10 and memo11.
    c.pages = {
        grid("DBGridEhB",
             "起始日期|终止日期|院校|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/肄业", ""),
        grid("DBGridEhC", "起始日期|终止日期|培训班（进修）名称|主办单位|培训班类别@培训班类别", "PXNR"),
        grid("DBGridEhD", "起始日期|终止日期|所在单位及部门|职务", "SZBM GZGW ZZFG"),
        grid("DBGridEhE", "名称|届别|职务|备注", ""),
        grid("DBGridEhF", "起始日期|终止日期|任职学术组织和社会团体名称|担任职务", ""),
        grid("DBGridEG", "荣誉称号@奖励或荣誉名称|获奖（表彰）日期|授予单位", "JB@级别 MC"),
        grid("DBGridEhH", "与本人关系|姓名|出生日期|政治面貌@政治面貌|工作单位及职务", "GZZW"),
        boxes("DBDateTimeEditEh1|Edit_ZCZJ|Edit_ZZJGDM|ComboBox_QYDJLX|Edit_JYFW|Edit_ZYYW|ComboBox_SSHY"),
        grid("DBGridEhJ",
             "年份|总资产（万元）|净资产（万元）|资产负债率（%）|营业收入（万元）|利润总额（万元）|上缴税金（万元）|"
             "员工人数（人）",
             ""),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    return c;
}

// Category 2, ncsyrc.
Case category2()
{
    Case c;
    // These entries include the family member count, whose box accepts digits only. The main test
    // finds that out by itself, because letters leave the box empty, and then types ones instead.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        pair("ComboBox_CSD", "CSD", 10, 35, "出生地"),
        pair("ComboBox_JG", "JG", 10, 35, "籍贯"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        choice("ComboBox_JKZK", "JKZK", 10, "@健康状况", "健康状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "@政治面貌注释", "政治面貌注释"),
        choice("ComboBox_RCLB", "RCLB", 40, "@人才类别", "人才类别"),
        choice("ComboBox_WHCD", "WHCD", 20, "@文化程度", "文化程度"),
        choice("ComboBox_DQLX", "DQLX", 20, "@地区类型", "地区类型"),
        choice("ComboBox_JJQYLX", "JJQYLX", 20, "@经济区域类型", "经济区域类型"),
        choice("ComboBox_ZGXW", "ZGXW", 20, "@最高学位", "最高学位"),
        choice("ComboBox_RCPYQD", "RCPYQD", 20, "@人才培养渠道", "人才培养渠道"),
        choice("ComboBox_NMJSZC", "NMJSZC", 20, "@农民技术职称", "农民技术职称"),
        text("Edit_ZW", "ZW", 40, "职务"),
        text("Edit_JTCYS", "JTCYS", 10, "家庭成员数"),
        text("Edit_ZCYYAH", "ZCYYAH", 200, "专长及业余爱好"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址及邮政编码"),
        text("Edit_JTYZBM", "JTYZBM", 6, ""),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        choice("ComboBox_GHTQQK", "GHTQQK", 40, "@港澳台侨情况说明", "港澳台侨情况说明"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
    };
    // Only one date control exists in this category besides the birth date, so only one message
    // can come up. The birth date is checked separately and is not counted here.
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"}};
    // The single-row page is the fourth entry, hence index 4 of the page control, which
    // businessPageOfCategory2() relies on. Its names span two literals that the compiler joins, so
    // the separator at the end of the first one must stay.
    c.pages = {
        grid("DBGridEhB", "起始日期|终止日期|培训班（进修）名称|主办单位|培训班类别@培训班类别", "PXNR"),
        grid("DBGridEhC", "起始日期|终止日期|从事经营活动|生产经营规模", ""),
        grid("DBGridEhD", "奖励或荣誉名称@奖励或荣誉名称|级别|获奖日期|授予单位", "MC"),
        boxes("ComboBox_JYFX1|Edit_ZZGM1|ComboBox_JYFX2|Edit_ZZGM2|Edit_XMYZGM1|Edit_XMYZGM2|Edit_SCYZGM1|Edit_SCYZGM2|"
              "Edit_GDZCZE|Edit_LDZJZE|Edit_ZSL|Edit_CSL|Edit_SCJYRS|Edit_GGRS|Edit_NHRS|Edit_RJSLZJE"),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    // ComboBox_QYSZQZ1 is the province box of a pair that category 1 has. The numbered name is
    // needed because absence is checked by exact widget name, and the bare stem would never be
    // found.
    c.absent = u8s({"Edit_ZYM", "DT_CJGZRQ", "Edit_TopCJGZRQ", "ComboBox_QYSZQZ1"});
    return c;
}

// Category 3, gjzyjsrc.
Case category3()
{
    Case c;
    // With 49 entries this list, like that of category 6, comes close to the 52 letters that
    // letter() can hand out. Beyond 52 entries two controls would get the same letter, and a
    // mix-up of their columns could go unnoticed.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        text("Edit_ZYM", "ZYM", 20, "曾用名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        pair("ComboBox_JG", "JG", 10, 35, "籍贯"),
        pair("ComboBox_CSD", "CSD", 10, 35, "出生地"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        choice("ComboBox_JKZK", "JKZK", 10, "@健康状况", "健康状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "@政治面貌注释", "政治面貌注释"),
        choice("ComboBox_WHCD", "WHCD", 20, "@文化程度", "文化程度"),
        choice("ComboBox_ZGXW", "ZGXW", 20, "@最高学位", "最高学位"),
        text("Edit_ZWYZ", "ZWYZ", 80, "掌握语种"),
        date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ", "参加工作日期"),
        choice("ComboBox_ZYLY", "ZYLY", 20, "@专业领域", "专业领域"),
        choice("ComboBox_ZGZT", "ZGZT", 20, "@在岗状态", "在岗状态"),
        choice("ComboBox_CSZY", "CSZY", 40, "@从事专业", "从事专业"),
        text("Edit_ZYJSZW", "ZYJSZW", 100, "专业技术职务"),
        text("Edit_GZDW", "GZDW", 100, "工作单位及\n部门（全称）"),
        pair("ComboBox_DWSZZQ", "DWSZZQ", 10, 20, "单位所在政区"),
        text("Edit_XRXZZW", "XRXZZW", 100, "现任行政职务"),
        text("Edit_ZWJB", "ZWJB", 20, "职务级别"),
        text("Edit_DWSSBM", "DWSSBM", 40, "单位隶属部门"),
        choice("ComboBox_DWLSGX", "DWLSGX", 20, "@单位隶属关系", "单位隶属关系"),
        choice("ComboBox_DWDJLX", "DWDJLX", 20, "@单位登记类型", "单位登记类型"),
        choice("ComboBox_DWSSHY", "DWSSHY", 40, "@单位所属行业", "单位所属行业"),
        choice("ComboBox_DWLB", "DWLB", 20, "@单位类别", "单位类别"),
        choice("ComboBox_GKHY", "GKHY", 20, "@归口行业", "归口行业"),
        text("Edit_HJSZZ", "HJSZZ", 40, "户籍所在地"),
        choice("ComboBox_GHTQQK", "GHTQQK", 40, "@港澳台侨情况说明", "港澳台侨情况说明"),
        date("Edit_TopZKYYS1", "DT_DXRQ1", "DXRQ1", "中科院院士"),
        text("Edit_DRZW1", "DRZW1", 100, ""),
        date("Edit_TopZKYYS2", "DT_DXRQ2", "DXRQ2", "工程院院士"),
        text("Edit_DRZW2", "DRZW2", 100, ""),
        text("Edit_ZCYYAH", "ZCYYAH", 200, "专长及业余爱好"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址及邮政编码"),
        text("Edit_JTYZBM", "JTYZBM", 6, ""),
        text("Edit_QYZZ", "QYZZ", 100, "单位住址及邮政编码"),
        text("Edit_QYYZBM", "QYYZBM", 6, ""),
        text("Edit_BGDH", "BGDH", 20, "办公电话"),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
        date("Edit_TopRXYJRQ", "DT_YJRQ", "YJRQ", "柔性引进日期"),
        text("Edit_YJYGZDW", "YJYGZDW", 100, "柔性引进原工作单位"),
        date("Edit_TopGGRQ", "DT_LXGGRQ", "LXGGRQ", "海外留学、归国人员归国年份"),
        date("Edit_TopGJRQ", "DT_JLQRQ", "JLQRQ", "取得中国\"永久居留\n权\"日期及国籍"),
        text("Edit_GJ", "GJ", 20, ""),
    };
    // The order of the checks is not the order of the controls: CJGZRQ stands second among the
    // dates on the page but is reported last of the seven. The last-but-one message also contains
    // a blank before its final words, which must match exactly.
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"},
                    {"DXRQ1", "中科院院士当选日期格式不正确！"},
                    {"DXRQ2", "工程院院士当选日期格式不正确！"},
                    {"YJRQ", "引进日期格式不正确！"},
                    {"LXGGRQ", "海外留学、归国人员归国日期格式不正确！"},
                    {"JLQRQ", "取得中国\"永久居留权\"日期 格式不正确！"},
                    {"CJGZRQ", "参加工作日期格式不正确！"}};
    // Grids F and later differ in title order from similar grids in other categories, for example
    // where the dates stand after the post held. Titles are compared as one joined string, so
    // order counts as much as wording.
    c.pages = {
        grid("DBGridEhB",
             "起始日期|终止日期|院校|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/肄业", ""),
        grid("DBGridEhC", "起始日期|终止日期|培训班（进修）名称|主办单位|培训班类别@培训班类别", "PXNR"),
        grid("DBGridEhD", "起始日期|终止日期|所在单位及部门|职务", "SZBM GZGW ZZFG"),
        grid("DBGridEhE", "名称|届别|职务|备注", ""),
        grid("DBGridEhF", "起始日期|终止日期|任职学术组织和社会团体名称|担任职务", ""),
        grid("DBGridEhG", "课题或项目名称|奖励名称|排名|获奖日期|授予单位", ""),
        grid("DBGridEhH", "荣誉称号（奖励或荣誉名称）@奖励或荣誉名称|获奖日期（表彰日期）|授予单位", "JB@级别 MC"),
        grid("DBGridEhI", "专业技术职务|起始日期|终止日期|聘任单位", ""),
        grid("DBGridEhJ", "职务名称|起始日期|终止日期|任职单位", ""),
        grid("DBGridEhK", "入选年份|专家类别@专家类别", ""),
        grid("DBGridEhL", "论著（论文）名称|署名顺序|出版社或刊物名称|出版（发表）时间", ""),
        grid("DBGridEhM", "与本人关系|姓名|出生日期|政治面貌|工作单位及职务", "GZZW"),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    // Column headings above the two academician rows. They name no single control, so they are
    // looked for among all label texts and not through a buddy.
    c.headings = u8s({"院士名称", "当选日期", "所在学部及担任职务"});
    return c;
}

// Category 4, gyqyrc.
Case category4()
{
    Case c;
    // Education and degree are stored in XL and XW here, with the dictionaries that other
    // categories use for WHCD and ZGXW. The absent list further down makes sure that the usual two
    // boxes are not present as well.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        text("Edit_ZYM", "ZYM", 20, "曾用名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        pair("ComboBox_JG", "JG", 10, 35, "籍贯"),
        pair("ComboBox_CSD", "CSD", 10, 35, "出生地"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        choice("ComboBox_JKZK", "JKZK", 10, "@健康状况", "健康状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "@政治面貌注释", "政治面貌注释"),
        date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ", "参加工作日期"),
        text("Edit_ZWYZ", "ZWYZ", 80, "掌握语种"),
        choice("ComboBox_XL", "XL", 40, "@文化程度", "学历"),
        choice("ComboBox_XW", "XW", 40, "@最高学位", "学位"),
        choice("ComboBox_QYXZ", "QYXZ", 40, "@企业性质", "企业性质"),
        pair("ComboBox_QYSZQZ", "QYSZQZ", 10, 20, "企业所在政区"),
        text("Edit_QYSSBM", "QYSSBM", 30, "企业所属部门"),
        choice("ComboBox_QYLB", "QYLB", 40, "@企业类别", "企业类别"),
        text("Edit_HJSZZ", "HJSZZ", 40, "户籍所在地"),
        choice("ComboBox_GHTQQK", "GHTQQK", 20, "@港澳台侨情况说明", "港澳台侨情况说明"),
        text("Edit_QYQC", "QYQC", 60, "企业全称"),
        text("Edit_XRXZZW", "XRXZZW", 100, "现任行政职务"),
        text("Edit_XRDNZW", "XRDNZW", 100, "现任党内职务"),
        text("Edit_XRSHZW", "XRSHZW", 100, "现任社会职务"),
        text("Edit_ZYJSZW", "ZYJSZW", 100, "专业技术职务"),
        choice("ComboBox_ZYZG", "ZYZG", 40, "@执业资格", "执业资格"),
        text("Edit_ZCYYAH", "ZCYYAH", 200, "专长及业余爱好"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址及邮政编码"),
        text("Edit_JTYZBM", "JTYZBM", 6, ""),
        text("Edit_QYZZ", "QYZZ", 100, "单位住址及邮政编码"),
        text("Edit_QYYZBM", "QYYZBM", 6, ""),
        text("Edit_BGDH", "BGDH", 20, "办公电话"),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
        date("Edit_TopJLQRQ", "DT_JLQRQ", "JLQRQ", "取得中国\"永久居留权\"日期及国籍"),
        text("Edit_GJ", "GJ", 20, ""),
    };
    // JLQRQ is reported before CJGZRQ although it stands at the end of the page. Its message also
    // has no quotation marks, unlike the caption of the same control.
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"},
                    {"JLQRQ", "取得中国永久居留权日期格式不正确！"},
                    {"CJGZRQ", "参加工作日期格式不正确！"}};
    // Pages B and C have identical titles and hidden columns, so their shape alone cannot tell
    // them apart. The widget names and the table check in categories() do that.
    c.pages = {
        grid("DBGridEhB",
             "起始日期|终止日期|院校系及专业|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/"
             "肄业",
             "XY XB ZY"),
        grid("DBGridEhC",
             "起始日期|终止日期|院校系及专业|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/"
             "肄业",
             "XY XB ZY"),
        grid("DBGridEhD", "起始日期|终止日期|培训班（进修）名称|主办单位|培训班类别@培训班类别|主要培训进修内容", ""),
        grid("DBGridEhE", "起始日期|终止日期|所在单位及部门|职务|主要职责分工", "SZBM GZGW"),
        grid("DBGridEhF", "名称|届别|职务|备注", ""),
        grid("DBGridEhG", "起始日期|终止日期|任职学术组织和社会团体名称|担任职务", ""),
        grid("DBGridEhH", "课题或项目名称|奖励名称@奖励或荣誉名称|排名|获奖日期|授予单位", ""),
        grid("DBGridEhI", "荣誉称号（奖励或荣誉名称）@奖励或荣誉名称|获奖日期（表彰日期）|授予单位", "JB@级别 MC"),
        grid("DBGridEhJ", "专业技术职务|起始日期|终止日期|聘任单位", ""),
        grid("DBGridEhK", "奖励或荣誉称号@奖励或荣誉名称|获奖日期|授予单位", ""),
        grid("DBGridEhL", "与本人关系|姓名|出生日期|政治面貌|工作单位及职务", "GZZW"),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    // Both names are lists found in other categories. Finding either would mean that this form was
    // built from the wrong set of controls.
    c.absent = u8s({"ComboBox_WHCD", "ComboBox_ZGXW"});
    return c;
}

// Category 5, gjnrc.
Case category5()
{
    Case c;
    // Categories 8, 9 and 10 largely repeat this layout. Category 10 differs only in the order of
    // the first controls, while in 8 and 9 ComboBox_CSGZ is a plain text box; a change to the
    // shared layout has to be made in each list.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        text("Edit_ZYM", "ZYM", 20, "曾用名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        pair("ComboBox_JG", "JG", 10, 35, "籍贯"),
        pair("ComboBox_CSD", "CSD", 10, 35, "出生地"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        choice("ComboBox_JKZK", "JKZK", 10, "@健康状况", "健康状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "@政治面貌注释", "政治面貌注释"),
        date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ", "参加工作日期"),
        choice("ComboBox_ZGZT", "ZGZT", 20, "@在岗状态", "在岗状态"),
        choice("ComboBox_WHCD", "WHCD", 20, "@文化程度", "文化程度"),
        choice("ComboBox_ZGXW", "ZGXW", 20, "@最高学位", "最高学位"),
        text("Edit_ZWYZ", "ZWYZ", 80, "掌握语种"),
        text("Edit_GZDW", "GZDW", 100, "工作单位\n（全称）"),
        choice("ComboBox_DWXZ", "DWXZ", 20, "@单位性质", "单位性质"),
        text("Edit_DWSSBM", "DWSSBM", 40, "单位隶属部门"),
        choice("ComboBox_DWLSGX", "DWLSGX", 20, "@单位隶属关系", "单位隶属关系"),
        choice("ComboBox_DWSSHY", "DWSSHY", 40, "@单位所属行业", "单位所属行业"),
        pair("ComboBox_DWSZZQ", "DWSZZQ", 10, 20, "单位所在政区"),
        choice("ComboBox_CSGZ", "CSGZ", 40, "@从事职业（工种）", "从事职业\n（工种）"),
        choice("ComboBox_JNDJ", "JNDJ", 20, "@技能等级", "技能等级"),
        date("Edit_TopQDDJRQ", "DT_DJRQ", "DJRQ", "取得最高技能等级时间"),
        choice("ComboBox_JNZW", "JNZW", 20, "@技能职务", "技能职务"),
        date("Edit_TopPYRQ", "DT_PYRQ", "PYRQ", "聘用时间"),
        text("Edit_HJSZZ", "HJSZZ", 40, "户籍所在地"),
        choice("ComboBox_GHTQQK", "GHTQQK", 20, "@港澳台侨情况说明", "港澳台侨情况说明"),
        text("Edit_JNZC", "JNZC", 40, "技能专长"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址及邮政编码"),
        text("Edit_JTYZBM", "JTYZBM", 6, ""),
        text("Edit_QYZZ", "QYZZ", 100, "单位住址及邮政编码"),
        text("Edit_QYYZBM", "QYYZBM", 6, ""),
        text("Edit_BGDH", "BGDH", 20, "办公电话"),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
        date("Edit_TopYJRQ", "DT_YJRQ", "YJRQ", "柔性引进日期"),
        text("Edit_YJYGZDW", "YJYGZDW", 100, "柔性引进原工作单位"),
    };
    // CJGZRQ is checked last, and its message ends in the words for a time where most other
    // categories speak of a date. The texts are compared in full, so the two wordings are not
    // interchangeable.
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"},
                    {"DJRQ", "取得最高技能等级时间格式不正确！"},
                    {"PYRQ", "聘用时间格式不正确！"},
                    {"YJRQ", "柔性引进时间格式不正确！"},
                    {"CJGZRQ", "参加工作时间格式不正确！"}};
    // Page D shows the post GZGW under 工作岗位 and hides ZW, the reverse of the similar grid in
    // categories 1 and 3. Hidden columns are listed so that such a swap does not pass unseen.
    c.pages = {
        grid("DBGridEhB",
             "起始日期|终止日期|院校|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/肄业", ""),
        grid("DBGridEhC", "起始日期|终止日期|培训班（进修）名称|主办单位|培训班类别@培训班类别", "PXNR"),
        grid("DBGridEhD", "起始日期|终止日期|所在单位及部门|工作岗位", "SZBM ZW ZZFG"),
        grid("DBGridEhE", "名称|届别|职务|备注", ""),
        grid("DBGridEhF", "起始日期|终止日期|任职学术组织和社会团体名称|担任职务", ""),
        grid("DBGridEhG", "起始日期|终止日期|课题或项目名称|成果名称|完成人排序", ""),
        grid("DBGridEhH", "荣誉称号@奖励或荣誉名称|获奖日期|授予单位|级别@级别|名次", ""),
        grid("DBGridEhI", "论著（论文）名称|出版（发表）时间|署名顺序|出版社或刊物名称", ""),
        grid("DBGridEhJ", "与本人关系|姓名|出生日期|政治面貌|工作单位及职务", "GZZW"),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    c.absent = u8s({"Edit_ZCYYAH"});
    return c;
}

// Category 6, hwgccrc.
Case category6()
{
    Case c;
    // Two entries have names that do not follow their columns: ComboBox_SXZY is a plain line edit
    // stored in ZY, and Edit_DWLSBM is stored in DWSSBM.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        text("Edit_ZYM", "ZYM", 20, "曾用名"),
        pair("ComboBox_JG", "JG", 10, 35, "籍贯"),
        pair("ComboBox_CSD", "CSD", 10, 35, "出生地"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        choice("ComboBox_JKZK", "JKZK", 10, "@健康状况", "健康状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "@政治面貌注释", "政治面貌注释"),
        choice("ComboBox_WHCD", "WHCD", 20, "@文化程度", "文化程度"),
        choice("ComboBox_ZGXW", "ZGXW", 20, "@最高学位", "最高学位"),
        text("Edit_ZWYZ", "ZWYZ", 80, "掌握语种"),
        date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ", "参加工作日期"),
        text("ComboBox_SXZY", "ZY", 100, "所学专业"),
        choice("ComboBox_ZGZT", "ZGZT", 20, "@在岗状态", "在岗状态"),
        choice("ComboBox_CSZY", "CSZY", 40, "@从事专业", "从事专业"),
        text("Edit_ZYZGZC", "ZYZGZC", 100, "职业资格、职称"),
        text("Edit_GZDW", "GZDW", 100, "工作单位\n（全称）"),
        pair("ComboBox_DWSZZQ", "DWSZZQ", 10, 20, "单位所在政区"),
        text("Edit_XRXZZW", "XRXZZW", 100, "现任行政职务"),
        text("Edit_ZWJB", "ZWJB", 20, "职务级别"),
        text("Edit_DWLSBM", "DWSSBM", 40, "单位隶属部门"),
        choice("ComboBox_DWLSGX", "DWLSGX", 20, "@单位隶属关系", "单位隶属关系"),
        choice("ComboBox_DWDJLX", "DWDJLX", 20, "@单位登记类型", "单位登记类型"),
        choice("ComboBox_DWSSHY", "DWSSHY", 40, "@单位所属行业", "单位所属行业"),
        choice("ComboBox_DWLB", "DWLB", 20, "@单位类别", "单位类别"),
        choice("ComboBox_GKHY", "GKHY", 20, "@归口行业", "归口行业"),
        text("Edit_HJSZZ", "HJSZZ", 40, "户籍所在地"),
        choice("ComboBox_GHTQQK", "GHTQQK", 40, "@港澳台侨情况说明", "港澳台侨情况说明"),
        date("Edit_TopZKYYS1", "DT_DXRQ1", "DXRQ1", "中科院院士"),
        text("Edit_DRZW1", "DRZW1", 100, ""),
        date("Edit_TopZKYYS2", "DT_DXRQ2", "DXRQ2", "工程院院士"),
        text("Edit_DRZW2", "DRZW2", 100, ""),
        text("Edit_ZCYYAH", "ZCYYAH", 200, "专长及业余爱好"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址及邮政编码"),
        text("Edit_JTYZBM", "JTYZBM", 6, ""),
        text("Edit_QYZZ", "QYZZ", 100, "单位住址及邮政编码"),
        text("Edit_QYYZBM", "QYYZBM", 6, ""),
        text("Edit_BGDH", "BGDH", 20, "办公电话"),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
        date("Edit_TopYJRQ", "DT_YJRQ", "YJRQ", "柔性引进日期"),
        text("Edit_YJYGZDW", "YJYGZDW", 100, "柔性引进原工作单位"),
        date("Edit_TopGGRQ", "DT_LXGGRQ", "LXGGRQ", "海外留学、归国人员归国年份"),
        date("Edit_TopJLQRQ", "DT_JLQRQ", "JLQRQ", "取得中国\"永久居留权\"日期及国籍"),
        text("Edit_GJ", "GJ", 20, ""),
    };
    // The same seven columns as in category 3, but CJGZRQ is reported second here and not last.
    // Copying the list from one category to the other would break dateCheckOrder().
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"},
                    {"CJGZRQ", "参加工作日期格式不正确！"},
                    {"DXRQ1", "中科院院士当选日期格式不正确！"},
                    {"DXRQ2", "工程院院士当选日期格式不正确！"},
                    {"YJRQ", "引进日期格式不正确！"},
                    {"LXGGRQ", "海外留学、归国人员归国日期格式不正确！"},
                    {"JLQRQ", "取得中国\"永久居留权\"日期 格式不正确！"}};
    // These grids carry no pick lists, so a title with a choice after it would fail the
    // comparison. The brackets in the last title of page B are half-width, unlike those in other
    // categories, and are compared character by character.
    c.pages = {
        grid("DBGridEhB", "起始日期|终止日期|院校|所学专业|学历|学位|毕(结、肄)业", ""),
        grid("DBGridEhC", "起始日期|终止日期|所在单位及部门|职务", "SZBM GZGW ZZFG"),
        grid("DBGridEhD", "起始日期|终止日期|所在单位及部门|主办单位|培训类别", "PXBMC PXNR"),
        grid("DBGridEhE", "名称|届别|职务|备注", ""),
        grid("DBGridEhF", "起始日期|终止日期|任职学术组织和社会团体名称|担任职务", ""),
        grid("DBGridEhG", "专业技术职务|起始日期|终止日期|聘任单位", ""),
        grid("DBGridEhH", "职务名称|起始日期|终止日期|任职单位", ""),
        grid("DBGridEhI", "荣誉称号|表彰日期|授予单位", "JB MC"),
        grid("DBGridEhJ", "项目名称|奖励名称|排名|获奖日期|授予单位", ""),
        grid("DBGridEhK", "论著（论文）名称|署名顺序|出版社或刊物名称|出版（发表）时间", ""),
        grid("DBGridEhL", "与本人关系|姓名|出生日期|政治面貌|工作单位|工作职务", ""),
        memo("Memo_yjjs", 2000),
        memo("Memo_bsyjb", 400),
    };
    c.headings = u8s({"院士名称", "当选日期", "所在学部及担任职务"});
    // An empty list, not a missing one: each column the category writes must have a control or be
    // one of the three values set separately in the test.
    c.unbound = QStringList();
    return c;
}

// Category 7, gcccxcyrc.
Case category7()
{
    Case c;
    // Some captions contain runs of blanks between two characters, which belong to the label text
    // and must be kept. There is no pair for JG in this category, only the one for CSD.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        text("Edit_ZYM", "ZYM", 20, "曾用名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        pair("ComboBox_CSD", "CSD", 10, 35, "出生地"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        choice("ComboBox_JKZK", "JKZK", 10, "@健康状况", "健康状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_XL", "XL", 40, "@文化程度", "最高学历"),
        text("Edit_BYXX", "BYXX", 80, "最后毕业学校"),
        choice("ComboBox_ZGXW", "ZGXW", 20, "@最高学位", "最高学位"),
        date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ", "参加工作日期"),
        text("Edit_ZWYZ", "ZWYZ", 80, "掌握语种"),
        text("Edit_ZY", "ZY", 100, "专    业"),
        choice("ComboBox_ZGZT", "ZGZT", 10, "@在岗状态", "在岗状态"),
        text("Edit_ZW", "ZW", 40, "职    务"),
        text("Edit_JSZC", "JSZC", 100, "技术职称"),
        text("Edit_HJSZZ", "HJSZZ", 40, "户籍所在地"),
        text("Edit_GZDW", "GZDW", 100, "所在单位名称"),
        choice("ComboBox_DWXZ", "DWXZ", 20, "@单位性质", "单位性质"),
        choice("ComboBox_DWSSHY", "DWSSHY", 40, "@单位所属行业", "单位所属行业"),
        date("Edit_TopCBSJ", "DT_CBSJ", "CBSJ", "创办时间"),
        text("Edit_YWHWXXGZJL", "YWHWXXGZJL", 2, "有无海外学习或工作经历"),
        text("Edit_NGJN", "NGJN", 80, "在哪个国家、学习几年"),
        text("Edit_XXJN", "XXJN", 20, ""),
        text("Edit_SFCDKJXM", "SFCDKJXM", 2, "是否承担科技项目"),
        text("Edit_KJXMSL", "KJXMSL", 10, "承担过几项科技项目"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址及邮政编码"),
        text("Edit_JTYZBM", "JTYZBM", 6, ""),
        text("Edit_QYZZ", "QYZZ", 100, "单位住址及邮政编码"),
        text("Edit_QYYZBM", "QYYZBM", 6, ""),
        text("Edit_BGDH", "BGDH", 20, "办公电话"),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
        date("Edit_TopYJRQ", "DT_YJRQ", "YJRQ", "引进日期"),
        date("Edit_TopGGRQ", "DT_GGRQ", "LXGGRQ", "归国日期"),
        text("Edit_BZ", "BZ", 150, "备注"),
    };
    // The picker for LXGGRQ is called DT_GGRQ, yet the check is listed by its column. Controls and
    // checks are joined by column name, never by widget name.
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"},
                    {"CJGZRQ", "参加工作日期格式不正确！"},
                    {"CBSJ", "创办时间格式不正确！"},
                    {"YJRQ", "引进日期格式不正确！"},
                    {"LXGGRQ", "归国日期格式不正确！"}};
    // Three memo pages close the list, with limits of 2000, 400 and 400. Pages K and M hide
    // columns that other categories show, such as ZZMM in the family grid.
    c.pages = {
        grid("DBGridEhB", "起始日期|终止日期|院校|所学专业|学历", "XW BIYE"),
        grid("DBGridEhC", "起始日期|终止日期|所在单位及部门|主办单位|培训类别", "PXBMC PXNR"),
        grid("DBGridEhD", "起始日期|终止日期|所在单位及部门|职务", "SZBM GZGW ZZFG"),
        grid("DBGridEhE", "名称|届别|职务|备注", ""),
        grid("DBGridEhF", "起始日期|终止日期|任职学术组织和社会团体名称|担任职务", ""),
        grid("DBGridEhG", "专业技术职务|起始日期|终止日期|聘任单位", ""),
        grid("DBGridEhH", "职务名称|起始日期|终止日期|任职单位", ""),
        grid("DBGridEhI", "项目名称|起始日期|终止日期|级别", ""),
        grid("DBGridEhJ", "论著（论文）名称|署名顺序|出版社或刊物名称|出版（发表）时间", ""),
        grid("DBGridEhK", "奖励名称|获奖日期|授予单位", "JB MC"),
        grid("DBGridEhL", "名称|专利或软件著作权号|本人权益", ""),
        grid("DBGridEhM", "姓名|与本人关系|出生日期|工作单位|职务", "ZZMM"),
        memo("Memo_yjjs", 2000),
        memo("Memo_bsyjb", 400),
        memo("DBMemo_kydwshyj", 400),
    };
    // These columns are in the write list but have no box on the form. The test requires them to
    // be stored as empty text and not as NULL, and requires that no other column is in this
    // position.
    c.unbound = u8s({"ZWJB", "DWDJLX", "DWLB", "GKHY"});
    return c;
}

// Category 8, gccshgzrc.
Case category8()
{
    Case c;
    // ComboBox_CSGZ is declared with text(), so the test looks for a line edit of that name that
    // is not the inner editor of a list. In categories 5 and 10 the same name is an editable list.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        text("Edit_ZYM", "ZYM", 20, "曾用名"),
        pair("ComboBox_JG", "JG", 10, 35, "籍贯"),
        pair("ComboBox_CSD", "CSD", 10, 35, "出生地"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        choice("ComboBox_JKZK", "JKZK", 10, "@健康状况", "健康状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "@政治面貌注释", "政治面貌注释"),
        date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ", "参加工作日期"),
        choice("ComboBox_ZGZT", "ZGZT", 20, "@在岗状态", "在岗状态"),
        choice("ComboBox_WHCD", "WHCD", 20, "@文化程度", "文化程度"),
        choice("ComboBox_ZGXW", "ZGXW", 20, "@最高学位", "最高学位"),
        text("Edit_ZWYZ", "ZWYZ", 80, "掌握语种"),
        text("Edit_GZDW", "GZDW", 100, "工作单位\n（全称）"),
        choice("ComboBox_DWXZ", "DWXZ", 20, "@单位性质", "单位性质"),
        text("Edit_DWSSBM", "DWSSBM", 40, "单位隶属部门"),
        choice("ComboBox_DWLSGX", "DWLSGX", 20, "@单位隶属关系", "单位隶属关系"),
        choice("ComboBox_DWSSHY", "DWSSHY", 40, "@单位所属行业", "单位所属行业"),
        pair("ComboBox_DWSZZQ", "DWSZZQ", 10, 20, "单位所在政区"),
        text("ComboBox_CSGZ", "CSGZ", 40, "从事职业\n（工种）"),
        choice("ComboBox_JNDJ", "JNDJ", 20, "@技能等级", "技能等级"),
        date("Edit_TopQDDJRQ", "DT_DJRQ", "DJRQ", "取得最高技能等级时间"),
        choice("ComboBox_JNZW", "JNZW", 20, "@技能职务", "技能职务"),
        date("Edit_TopPYRQ", "DT_PYRQ", "PYRQ", "聘用时间"),
        text("Edit_HJSZZ", "HJSZZ", 40, "户籍所在地"),
        choice("ComboBox_GHTQQK", "GHTQQK", 20, "@港澳台侨情况说明", "港澳台侨情况说明"),
        text("Edit_JNZC", "JNZC", 40, "技能专长"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址及邮政编码"),
        text("Edit_JTYZBM", "JTYZBM", 6, ""),
        text("Edit_QYZZ", "QYZZ", 100, "单位住址及邮政编码"),
        text("Edit_QYYZBM", "QYYZBM", 6, ""),
        text("Edit_BGDH", "BGDH", 20, "办公电话"),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
        date("Edit_TopYJRQ", "DT_YJRQ", "YJRQ", "柔性引进日期"),
        text("Edit_YJYGZDW", "YJYGZDW", 100, "柔性引进原工作单位"),
    };
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"},
                    {"DJRQ", "取得最高技能等级时间格式不正确！"},
                    {"PYRQ", "聘用时间格式不正确！"},
                    {"YJRQ", "柔性引进时间格式不正确！"},
                    {"CJGZRQ", "参加工作时间格式不正确！"}};
    // Page H shows level and rank as visible columns, while categories 1 and 3 keep a level column
    // hidden. The pick list for the level is checked in both cases, because hidden columns are
    // listed with their choices too.
    c.pages = {
        grid("DBGridEhB",
             "起始日期|终止日期|院校|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/肄业", ""),
        grid("DBGridEhC", "起始日期|终止日期|培训班（进修）名称|主办单位|培训班类别@培训班类别", "PXNR"),
        grid("DBGridEhD", "起始日期|终止日期|所在单位及部门|工作岗位", "SZBM ZW ZZFG"),
        grid("DBGridEhE", "名称|届别|职务|备注", ""),
        grid("DBGridEhF", "起始日期|终止日期|任职学术组织和社会团体名称|担任职务", ""),
        grid("DBGridEhG", "起始日期|终止日期|课题或项目名称|成果名称|完成人排序", ""),
        grid("DBGridEhH", "荣誉称号@奖励或荣誉名称|获奖日期|授予单位|级别@级别|名次", ""),
        grid("DBGridEhI", "论著（论文）名称|出版（发表）时间|署名顺序|出版社或刊物名称", ""),
        grid("DBGridEhJ", "与本人关系|姓名|出生日期|政治面貌|工作单位及职务", "GZZW"),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    return c;
}

// Category 9, gccxcwhrc.
Case category9()
{
    Case c;
    // The controls, date checks and pages listed here equal those of category 8. What differs
    // between the two in the tests is the code, and with it the category definition: form class,
    // tables and write list.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        text("Edit_ZYM", "ZYM", 20, "曾用名"),
        pair("ComboBox_JG", "JG", 10, 35, "籍贯"),
        pair("ComboBox_CSD", "CSD", 10, 35, "出生地"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        choice("ComboBox_JKZK", "JKZK", 10, "@健康状况", "健康状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "@政治面貌注释", "政治面貌注释"),
        date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ", "参加工作日期"),
        choice("ComboBox_ZGZT", "ZGZT", 20, "@在岗状态", "在岗状态"),
        choice("ComboBox_WHCD", "WHCD", 20, "@文化程度", "文化程度"),
        choice("ComboBox_ZGXW", "ZGXW", 20, "@最高学位", "最高学位"),
        text("Edit_ZWYZ", "ZWYZ", 80, "掌握语种"),
        text("Edit_GZDW", "GZDW", 100, "工作单位\n（全称）"),
        choice("ComboBox_DWXZ", "DWXZ", 20, "@单位性质", "单位性质"),
        text("Edit_DWSSBM", "DWSSBM", 40, "单位隶属部门"),
        choice("ComboBox_DWLSGX", "DWLSGX", 20, "@单位隶属关系", "单位隶属关系"),
        choice("ComboBox_DWSSHY", "DWSSHY", 40, "@单位所属行业", "单位所属行业"),
        pair("ComboBox_DWSZZQ", "DWSZZQ", 10, 20, "单位所在政区"),
        text("ComboBox_CSGZ", "CSGZ", 40, "从事职业\n（工种）"),
        choice("ComboBox_JNDJ", "JNDJ", 20, "@技能等级", "技能等级"),
        date("Edit_TopQDDJRQ", "DT_DJRQ", "DJRQ", "取得最高技能等级时间"),
        choice("ComboBox_JNZW", "JNZW", 20, "@技能职务", "技能职务"),
        date("Edit_TopPYRQ", "DT_PYRQ", "PYRQ", "聘用时间"),
        text("Edit_HJSZZ", "HJSZZ", 40, "户籍所在地"),
        choice("ComboBox_GHTQQK", "GHTQQK", 20, "@港澳台侨情况说明", "港澳台侨情况说明"),
        text("Edit_JNZC", "JNZC", 40, "技能专长"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址及邮政编码"),
        text("Edit_JTYZBM", "JTYZBM", 6, ""),
        text("Edit_QYZZ", "QYZZ", 100, "单位住址及邮政编码"),
        text("Edit_QYYZBM", "QYYZBM", 6, ""),
        text("Edit_BGDH", "BGDH", 20, "办公电话"),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
        date("Edit_TopYJRQ", "DT_YJRQ", "YJRQ", "柔性引进日期"),
        text("Edit_YJYGZDW", "YJYGZDW", 100, "柔性引进原工作单位"),
    };
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"},
                    {"DJRQ", "取得最高技能等级时间格式不正确！"},
                    {"PYRQ", "聘用时间格式不正确！"},
                    {"YJRQ", "柔性引进时间格式不正确！"},
                    {"CJGZRQ", "参加工作时间格式不正确！"}};
    c.pages = {
        grid("DBGridEhB",
             "起始日期|终止日期|院校|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/肄业", ""),
        grid("DBGridEhC", "起始日期|终止日期|培训班（进修）名称|主办单位|培训班类别@培训班类别", "PXNR"),
        grid("DBGridEhD", "起始日期|终止日期|所在单位及部门|工作岗位", "SZBM ZW ZZFG"),
        grid("DBGridEhE", "名称|届别|职务|备注", ""),
        grid("DBGridEhF", "起始日期|终止日期|任职学术组织和社会团体名称|担任职务", ""),
        grid("DBGridEhG", "起始日期|终止日期|课题或项目名称|成果名称|完成人排序", ""),
        grid("DBGridEhH", "荣誉称号@奖励或荣誉名称|获奖日期|授予单位|级别@级别|名次", ""),
        grid("DBGridEhI", "论著（论文）名称|出版（发表）时间|署名顺序|出版社或刊物名称", ""),
        grid("DBGridEhJ", "与本人关系|姓名|出生日期|政治面貌|工作单位及职务", "GZZW"),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    return c;
}

// Category 10, gcclyfwrc.
Case category10()
{
    Case c;
    // Equal to category 8 except for ComboBox_CSGZ, which is an editable list with dictionary
    // items here.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        text("Edit_ZYM", "ZYM", 20, "曾用名"),
        pair("ComboBox_JG", "JG", 10, 35, "籍贯"),
        pair("ComboBox_CSD", "CSD", 10, 35, "出生地"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        choice("ComboBox_JKZK", "JKZK", 10, "@健康状况", "健康状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "@政治面貌注释", "政治面貌注释"),
        date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ", "参加工作日期"),
        choice("ComboBox_ZGZT", "ZGZT", 20, "@在岗状态", "在岗状态"),
        choice("ComboBox_WHCD", "WHCD", 20, "@文化程度", "文化程度"),
        choice("ComboBox_ZGXW", "ZGXW", 20, "@最高学位", "最高学位"),
        text("Edit_ZWYZ", "ZWYZ", 80, "掌握语种"),
        text("Edit_GZDW", "GZDW", 100, "工作单位\n（全称）"),
        choice("ComboBox_DWXZ", "DWXZ", 20, "@单位性质", "单位性质"),
        text("Edit_DWSSBM", "DWSSBM", 40, "单位隶属部门"),
        choice("ComboBox_DWLSGX", "DWLSGX", 20, "@单位隶属关系", "单位隶属关系"),
        choice("ComboBox_DWSSHY", "DWSSHY", 40, "@单位所属行业", "单位所属行业"),
        pair("ComboBox_DWSZZQ", "DWSZZQ", 10, 20, "单位所在政区"),
        choice("ComboBox_CSGZ", "CSGZ", 40, "@从事职业（工种）", "从事职业\n（工种）"),
        choice("ComboBox_JNDJ", "JNDJ", 20, "@技能等级", "技能等级"),
        date("Edit_TopQDDJRQ", "DT_DJRQ", "DJRQ", "取得最高技能等级时间"),
        choice("ComboBox_JNZW", "JNZW", 20, "@技能职务", "技能职务"),
        date("Edit_TopPYRQ", "DT_PYRQ", "PYRQ", "聘用时间"),
        text("Edit_HJSZZ", "HJSZZ", 40, "户籍所在地"),
        choice("ComboBox_GHTQQK", "GHTQQK", 20, "@港澳台侨情况说明", "港澳台侨情况说明"),
        text("Edit_JNZC", "JNZC", 40, "技能专长"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址及邮政编码"),
        text("Edit_JTYZBM", "JTYZBM", 6, ""),
        text("Edit_QYZZ", "QYZZ", 100, "单位住址及邮政编码"),
        text("Edit_QYYZBM", "QYYZBM", 6, ""),
        text("Edit_BGDH", "BGDH", 20, "办公电话"),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
        date("Edit_TopYJRQ", "DT_YJRQ", "YJRQ", "柔性引进日期"),
        text("Edit_YJYGZDW", "YJYGZDW", 100, "柔性引进原工作单位"),
    };
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"},
                    {"DJRQ", "取得最高技能等级时间格式不正确！"},
                    {"PYRQ", "聘用时间格式不正确！"},
                    {"YJRQ", "柔性引进时间格式不正确！"},
                    {"CJGZRQ", "参加工作时间格式不正确！"}};
    c.pages = {
        grid("DBGridEhB",
             "起始日期|终止日期|院校|专业类别@专业类别|学历@文化程度|学位@最高学位|毕（结、肄）业@毕业/结业/肄业", ""),
        grid("DBGridEhC", "起始日期|终止日期|培训班（进修）名称|主办单位|培训班类别@培训班类别", "PXNR"),
        grid("DBGridEhD", "起始日期|终止日期|所在单位及部门|工作岗位", "SZBM ZW ZZFG"),
        grid("DBGridEhE", "名称|届别|职务|备注", ""),
        grid("DBGridEhF", "起始日期|终止日期|任职学术组织和社会团体名称|担任职务", ""),
        grid("DBGridEhG", "起始日期|终止日期|课题或项目名称|成果名称|完成人排序", ""),
        grid("DBGridEhH", "荣誉称号@奖励或荣誉名称|获奖日期|授予单位|级别@级别|名次", ""),
        grid("DBGridEhI", "论著（论文）名称|出版（发表）时间|署名顺序|出版社或刊物名称", ""),
        grid("DBGridEhJ", "与本人关系|姓名|出生日期|政治面貌|工作单位及职务", "GZZW"),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    return c;
}

// Category 11, lsrc.
Case category11()
{
    Case c;
    // The postcode boxes have captions of their own in this layout, so the same caption text
    // occurs twice. That works because captions are looked up by control and not by text.
    c.controls = {
        text("Edit_XM", "XM", 20, "姓名"),
        text("Edit_ZYM", "ZYM", 20, "曾用名"),
        choice("ComboBox_XB", "XB", 1, "男/女", "性别"),
        pair("ComboBox_JG", "JG", 10, 35, "籍贯"),
        choice("ComboBox_MZ", "MZ", 20, "@民族", "民族"),
        text("Edit_HJSZZ", "HJSZZ", 40, "户籍所在地"),
        choice("ComboBox_HYZK", "HYZK", 10, "@婚姻状况", "婚姻状况"),
        picker("ComboBox_ZZMM", "Edit_ZZMM", "ZZMM", 40, "@政治面貌", "政治面貌"),
        date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ", "参加党派日期"),
        choice("ComboBox_XL", "XL", 20, "@文化程度", "最高学历"),
        choice("ComboBox_XW", "ZGXW", 20, "@最高学位", "最高学位"),
        text("Edit_ZY", "ZY", 100, "专业"),
        text("Edit_ZWYZ", "ZWYZ", 80, "掌握语种及程度"),
        text("Edit_BYXX", "BYXX", 80, "最后毕业学校"),
        text("RzEdit_ZCLY", "ZCLY", 100, "专长领域"),
        date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ", "参加工作日期"),
        text("RzEdit_LSZGZH", "LSZGZH", 100, "律师资格证号"),
        text("RzEdit_QDZGFS", "QDZGFS", 100, "取得资格方式"),
        date("Edit_TopQDZGSJ", "DT_QDZGSJ", "QDZGSJ", "取得资格时间"),
        text("RzEdit_LSZYZH", "LSZYZH", 100, "律师执业证号"),
        text("Edit_ZYZLB", "ZYZLB", 100, "执业证类别"),
        text("Edit_GZDW", "GZDW", 100, "工作单位"),
        text("Edit_ZW", "ZW", 40, "职务"),
        text("Edit_QYZZ", "QYZZ", 100, "所在单位地址"),
        text("Edit_QYYZBM", "QYYZBM", 6, "邮政编码"),
        text("Edit_JTZZ", "JTZZ", 100, "家庭住址"),
        text("Edit_JTYZBM", "JTYZBM", 6, "邮政编码"),
        text("Edit_BGDH", "BGDH", 20, "办公电话"),
        text("Edit_ZZDH", "ZZDH", 20, "住宅电话"),
        text("Edit_SJHM", "SJHM", 15, "手机号码"),
        text("Edit_EMAIL", "EMAIL", 50, "E-mail地址"),
        choice("ComboBox_GHTQQK", "GHTQQK", 20, "@港澳台侨情况说明", "港澳台侨情况说明"),
        text("Edit_HWLXGGRYSZGJ", "HWLXGGRYSZGJ", 40, "海外留学、归国人员所在国家"),
        date("Edit_TopGGRQ", "DT_LXGGRQ", "LXGGRQ", "归国年份"),
        fixed("ComboBox_ZGWHGATQDZYXLD", "ZGWHGATQDZYXLD", "是/否", "在国外或港、澳、台取得专业学历的"),
        fixed("ComboBox_JYWGLSSHDBCZYJLD", "JYWGLSSHDBCZYJLD", "是/否", "具有在外国律师所或驻华代表处执业经历的"),
        fixed("ComboBox_QDGWLSZGD", "QDGWLSZGD", "是/否", "取得国外律师资格的"),
    };
    c.dateChecks = {{"CJDPRQ", "参加党派日期格式不正确！"},
                    {"CJGZRQ", "参加工作日期格式不正确！"},
                    {"QDZGSJ", "取得资格时间格式不正确！"},
                    {"LXGGRQ", "归国时间格式不正确！"}};
    // Pages B and C share their visible titles and differ in the first hidden column, YXXZY
    // against YXXJZY. Only the last title carries a list; the other education columns take free
    // text.
    c.pages = {
        grid("DBGridEhB", "起始日期|终止日期|院校|专业|学历|学位|毕（结、肄）业@毕业/结业/肄业", "YXXZY XB ZYLB"),
        grid("DBGridEhC", "起始日期|终止日期|院校|专业|学历|学位|毕（结、肄）业@毕业/结业/肄业", "YXXJZY XB ZYLB"),
        grid("DBGridEhD", "参加培训年份|培训时间|培训层次|培训（进修）班名称|主要培训（进修）内容|培训类型|培训渠道",
             ""),
        grid("DBGridEhE", "起始日期|终止日期|所在单位及部门|职务", "SZBM GZGW ZZFG"),
        grid("DBGridEhF", "名称|届别|职务|起始日期|终止日期|备注", ""),
        grid("DBGridEhG", "起始日期|终止日期|任职学术组织和社会团体名称|担任职务|备注", ""),
        grid("DBGridEhH", "职业资格|获得时间", ""),
        grid("DBGridEhI", "荣誉称号（奖励或荣誉名称）|获奖日期（表彰日期）|授予单位", "JB MC"),
        grid("DBGridEhJ", "专业技术职务|起始日期|终止日期|聘任单位", ""),
        grid("DBGridEhK", "论著（论文）名称|出版社或刊物名称|出版（发表）时间|获得奖项", "SMXS"),
        grid("DBGridEhL", "与本人关系|姓名|出生日期|政治面貌|工作单位及职务", "GZZW"),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    // As in category 6, the empty list claims that no written column is without a control.
    c.unbound = QStringList();
    return c;
}

// Builds the expectation afresh on every call, so a test may keep its copy without affecting the
// next run. The code must lie between 1 and 11; nothing here checks it, and the data functions
// only produce that range.
Case caseFor(int code)
{
    using Maker = Case (*)();
    // The position in this array is the category code minus one, so a new category has to be added
    // at the matching place.
    static const Maker makers[] = {category1, category2, category3, category4,  category5, category6,
                                   category7, category8, category9, category10, category11};
    return makers[code - 1]();
}

// The one name every dictionary type gets in the test database.
QString seededName(const QString &type)
{
    // The suffix marks seeded names. For the type 民族 the list shows 民族甲, which proves that the
    // list was filled from the right type, and gridShape() uses the same suffix to recover the
    // type from a list.
    return type + u"甲"_s;
}

// Turns the notation of the tables into the items a list must show: "@民族" gives the single item
// 民族甲, and "男/女" gives 男 and 女.
QStringList expectedItems(const QString &choices)
{
    if (choices.startsWith(u'@'))
        return {seededName(choices.mid(1))};
    return choices.split(u'/');
}

// One key event carrying the whole text, as a paste-like burst the limit must cut.
void typeInto(QWidget *widget, const QString &text)
{
    // The key code is unknown on purpose, so the widget acts on the text alone. The text reaches
    // the editor as one insertion and is cut there, which setText() or single key clicks would not
    // exercise in the same way.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

// Gives each control its own letter, so a value stored in a neighbour's column is noticed. Index 0
// gives a, index 26 gives A, and the remainder keeps larger indexes within the string.
QString letter(int index)
{
    static const QString letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    return QString(letters.at(index % letters.size()));
}

// A grid's visible titles in the notation of Page, and its hidden columns other than the keys,
// each with its pick list.
std::pair<QString, QString> gridShape(SubRecordGrid *grid)
{
    // Works on the live model and view: names, headers and pick lists come from the model,
    // visibility from the view. The result uses the notation of Page, so a mismatch prints as two
    // readable strings.
    SubRecordModel *model = grid->model();
    QStringList titles;
    QStringList hidden;
    for (int c = 0; c < model->columnCount(); ++c) {
        const bool isHidden = grid->view()->isColumnHidden(c);
        // Hidden key columns are left out because every sub-table has them. A key column that is
        // visible by mistake is not skipped and turns up among the titles, where the comparison
        // fails.
        if (isHidden && model->isKeyColumn(c))
            continue;
        // A hidden column has no title worth comparing, so its field name is used; a visible one
        // is identified by the header text the clerk sees.
        QString shown = isHidden ? model->columns().at(c).name
                                 : model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // An empty pick list adds nothing. A column bound to a dictionary type that was not seeded
        // therefore appears without its "@type", which makes the comparison fail.
        const QStringList pick = model->columns().at(c).pickList;
        // A dictionary pick list holds the one seeded name.
        if (pick.size() == 1 && pick.first().endsWith(u"甲"_s))
            shown += u'@' + pick.first().chopped(1);
        else if (!pick.isEmpty())
            shown += u'@' + pick.join(u'/');
        (isHidden ? hidden : titles) << shown;
    }
    return {titles.join(u'|'), hidden.join(u' ')};
}

} // namespace

// QObject has to come first among the bases because moc requires it. The fixture base supplies the
// store, the application context and the recording prompt used throughout.
class TestCategoryLayouts : public QObject, public StoreFixture {
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each data row, so all eleven categories
    // start from an empty person table and no run sees what another one saved.
    void init();
    void cleanup();

    void categories_data();
    void categories();
    void dateCheckOrder_data();
    void dateCheckOrder();
    void birthDateFromNumber_data();
    void birthDateFromNumber();
    void businessPageOfCategory2();

private:
    CategoryForm *makeForm(int code);
    // Searches the whole form at any depth and returns null when the name is missing or the widget
    // has another type. A form must have been made first.
    template<typename T> T *child(const QString &name) const { return m_form->findChild<T *>(name); }
    // Returns the single row of t_jbqk as column name to value. With no row, several rows or a
    // failed query the map is empty, so callers that check it also check that exactly one person
    // was stored.
    QVariantMap storedPerson();
    void save();

    // Owns the form under test. Making another form destroys the earlier one, and cleanup()
    // releases it while the fixture it works on is still open.
    std::unique_ptr<CategoryForm> m_form;
};

void TestCategoryLayouts::init()
{
    QVERIFY(openFixture());
    // The session has to be filled before any form is created, because forms receive the context
    // that holds it.
    m_ctx.Session = {u"lr01"_s, u"王五"_s, u"录入员"_s};
    m_prompt.clear();

    // One name for every type of the delivered dictionary: a layout naming any other type shows
    // an empty list, which the item checks catch.
    QFile dictionary(QDir(qEnvironmentVariable("XXCJ_SOURCE_DIR")).filePath(u"data/dictionary.txt"_s));
    // The path depends on the environment variable XXCJ_SOURCE_DIR, which must point at the source
    // tree. Without it the file is not found and the test stops here, before a form is made.
    QVERIFY(dictionary.open(QIODevice::ReadOnly | QIODevice::Text));
    int id = 0;
    // Only the section lines in square brackets are used; the names listed below them are ignored,
    // so the lists on the forms stay one item long.
    for (const QString &line : QString::fromUtf8(dictionary.readAll()).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(u'[') || !trimmed.endsWith(u']'))
            continue;
        // Strips the two brackets: "[民族]" has four characters, and the two from position 1 give
        // 民族. The trimming before it also removes a carriage return left at the end of a line.
        const QString type = trimmed.mid(1, trimmed.size() - 2);
        QVERIFY(
            m_store->ExecSql(u"insert into jcxx (ID, NAME, Type) values (?, ?, ?)"_s, {++id, seededName(type), type}));
    }
    // Guards against a file that opens but yields few or no sections. Without it the failures
    // would show up later as wrong lists on each form.
    QVERIFY(id > 40);
}

void TestCategoryLayouts::cleanup()
{
    // The order matters: the form was built on the fixture's context and store, so it has to be
    // gone before they are closed.
    m_form.reset();
    closeFixture();
}

CategoryForm *TestCategoryLayouts::makeForm(int code)
{
    QWidget *widget = createCategoryForm(m_ctx, code);
    // The factory returns a plain widget. If it is not a CategoryForm the cast gives null, and the
    // widget is deleted by hand below because the smart pointer never took it over.
    m_form.reset(qobject_cast<CategoryForm *>(widget));
    if (!m_form) {
        delete widget;
        return nullptr;
    }
    // Shown at once, because the tests send key and click events to its controls.
    m_form->show();
    return m_form.get();
}

QVariantMap TestCategoryLayouts::storedPerson()
{
    QVariantMap person;
    // No filter on the person is needed, since each run saves at most one. Reading all columns
    // lets the tests compare complete rows, including columns that no control covers.
    const auto rows = m_store->query(u"select * from t_jbqk"_s);
    if (!rows || rows->rows.size() != 1)
        return person;
    for (int i = 0; i < rows->columns.size(); ++i)
        person.insert(rows->columns.at(i), rows->rows.first().at(i));
    return person;
}

void TestCategoryLayouts::save()
{
    // Clearing first means that the prompt afterwards holds exactly the messages of this save.
    // Tests can then compare the whole list and notice an extra question as well as a missing one.
    m_prompt.clear();
    child<QToolButton>(u"BtnSave"_s)->click();
}

void TestCategoryLayouts::categories_data()
{
    QTest::addColumn<int>("code");
    // One data row per category, named by code and key, so a single category can be run or
    // recognised in the output by that name.
    for (int code = 1; code <= 11; ++code)
        QTest::addRow("%d %s", code, qPrintable(findCategory(code)->key)) << code;
}

void TestCategoryLayouts::categories()
{
    QFETCH(int, code);
    const Case expected = caseFor(code);
    // The definition supplies what the tables leave out: form class, tab tables and write list. It
    // is dereferenced without a check, which the range of the data rows allows.
    const CategoryDef &def = *findCategory(code);
    CategoryForm *form = makeForm(code);
    QVERIFY(form);
    QCOMPARE(form->objectName(), def.formClass);
    QCOMPARE(form->EditMode(), CategoryForm::Mode::New);
    // The extra one is page A, which holds the controls and is not listed among the pages.
    QCOMPARE(form->pageControl()->count(), int(expected.pages.size()) + 1);

    // The common boxes.
    auto *idCard = child<QLineEdit>(u"Edit_IDCARD"_s);
    QVERIFY(idCard);
    // Twenty-three digits are typed and twenty must remain, which shows that the box cuts the
    // surplus and does not refuse the whole text.
    typeInto(idCard, QString(23, u'1'));
    QCOMPARE(int(idCard->text().size()), 20);
    // The comparison binds more tightly than the conditional, so this reads as 100 for categories
    // 4 and 11 and 200 for the others.
    QCOMPARE(child<QLineEdit>(u"Edit_ZPWJ"_s)->maxLength(), code == 4 || code == 11 ? 100 : 200);
    auto *birth = child<QDateEdit>(u"DT_CSRQ"_s);
    QVERIFY(birth);
    // The date a new form shows before a number or a date has been entered. Later steps replace
    // it, so it must be read before the saving part.
    QCOMPARE(birth->date(), QDate(1899, 12, 30));

    // Every control: its limit and its choices; what is typed or chosen is what must be stored.
    QVariantMap values;
    // Counts the date controls met so far. It gives each one a different date and is compared with
    // the number of date checks after the loop.
    int dates = 0;
    for (int i = 0; i < expected.controls.size(); ++i) {
        const Control &c = expected.controls.at(i);
        const QByteArray what = c.name.toUtf8();
        // Three characters more than allowed are typed. For the first control with a limit of 20
        // that is 23 times the letter a, of which 20 must remain. Dates, pickers and fixed lists
        // have no limit here and do not use these strings.
        const QString overflow = QString(c.max + 3, letter(i).at(0));
        const QString cut = QString(c.max, letter(i).at(0));
        switch (c.kind) {
        case Kind::Text: {
            auto *box = child<QLineEdit>(c.name);
            // An editable list contains a line edit of its own. Checking the parent makes sure
            // that the box found is a stand-alone one.
            QVERIFY2(box && !qobject_cast<QComboBox *>(box->parentWidget()), what);
            typeInto(box, overflow);
            // A box that takes digits only refuses the letters.
            if (box->text().isEmpty()) {
                // Letters that leave the box empty show that it filters its input. The second
                // attempt uses ones, so the limit is still tested and the stored value is not
                // empty.
                typeInto(box, QString(c.max + 3, u'1'));
                QCOMPARE(box->text(), QString(c.max, u'1'));
            } else {
                QCOMPARE(box->text(), cut);
            }
            // The text is taken from the box and not from the typed string, because it may be
            // letters or ones depending on the filter.
            values.insert(c.column, box->text());
            break;
        }
        case Kind::Choice: {
            auto *box = child<QComboBox>(c.name);
            QVERIFY2(box && box->isEditable(), what);
            QStringList items;
            for (int k = 0; k < box->count(); ++k)
                items << box->itemText(k);
            // Items and their order must both match. Most lists have one seeded item, so a list
            // bound to another type is recognised by its single wrong name.
            QCOMPARE(items, expectedItems(c.choices));
            // Text that is no item of the list must be accepted up to the limit. The letters match
            // none of the Chinese items, so completion cannot add to what was typed.
            typeInto(box->lineEdit(), overflow);
            QCOMPARE(box->currentText(), cut);
            values.insert(c.column, cut);
            break;
        }
        case Kind::FixedList: {
            auto *box = child<QComboBox>(c.name);
            QVERIFY2(box && !box->isEditable(), what);
            const QStringList items = expectedItems(c.choices);
            QCOMPARE(box->count(), items.size());
            for (int k = 0; k < items.size(); ++k)
                QCOMPARE(box->itemText(k), items.at(k));
            // The list must start without a choice even though it has items; otherwise an
            // untouched list would be saved as if the clerk had answered it.
            QVERIFY(box->currentText().isEmpty());
            // Alternating by index gives neighbouring lists different answers, so two columns that
            // were swapped do not pass.
            box->setCurrentIndex(i % 2);
            values.insert(c.column, items.at(i % 2));
            break;
        }
        case Kind::Pair: {
            auto *province = child<QComboBox>(c.name + u'1');
            auto *city = child<QComboBox>(c.name + u'2');
            QVERIFY2(province && city, what);
            // Unlike the dictionary lists, which have one seeded name in this database, the
            // province list has its full 34 entries.
            QCOMPARE(province->count(), 34);
            typeInto(province->lineEdit(), overflow);
            // The city gets digits and the province letters, so the two halves cannot be mistaken
            // for each other. For index 3 and a limit of 35, thirty-eight 3s are typed and
            // thirty-five remain.
            typeInto(city->lineEdit(), QString(c.max2 + 3, QLatin1Char(char('0' + i % 10))));
            QCOMPARE(province->currentText(), cut);
            QCOMPARE(int(city->currentText().size()), c.max2);
            // The expected value is joined exactly as the column stores it, with one blank between
            // the two boxes.
            values.insert(c.column, cut + u' ' + city->currentText());
            break;
        }
        case Kind::Date: {
            auto *box = child<QLineEdit>(c.name);
            QVERIFY2(box && child<QWidget>(c.second), what);
            // Each date lies 37 days after the previous one: the first is 2001-02-07 and the
            // second 2001-03-16. Different dates expose a value that ends up in the wrong column.
            const QString typed = QDate(2001, 1, 1).addDays(37 * ++dates).toString(u"yyyy-MM-dd"_s);
            // Typed key by key, as a clerk would, and the box has to hold the complete text
            // unchanged.
            QTest::keyClicks(box, typed);
            QCOMPARE(box->text(), typed);
            values.insert(c.column, typed);
            break;
        }
        case Kind::Picker: {
            auto *list = child<QComboBox>(c.name);
            auto *box = child<QLineEdit>(c.second);
            QVERIFY2(list && !list->isEditable() && box, what);
            QCOMPARE(list->count(), 1);
            const QString item = expectedItems(c.choices).value(0);
            QCOMPARE(list->itemText(0), item);
            // The text box is filled first, both to test its limit and so that the choice below
            // has something to replace.
            typeInto(box, QString(c.max2 + 3, u'p'));
            QCOMPARE(int(box->text().size()), c.max2);
            list->setCurrentIndex(0);
            // Setting the index in code does not emit activated(), which Qt sends only for a
            // choice made by the user. The signal is therefore emitted by hand to trigger the
            // copying into the text box.
            emit list->activated(0);
            QCOMPARE(box->text(), item);
            values.insert(c.column, item);
            break;
        }
        }
    }
    // Each date control needs its own check. A control without a message, or a message without a
    // control, shows up here as a difference in number.
    QCOMPARE(dates, int(expected.dateChecks.size()));
    for (const QString &name : expected.absent)
        QVERIFY2(!child<QWidget>(name), qPrintable(name));

    // Captions: each control's own, or none where it stands beside the previous one.
    QHash<QWidget *, QString> captions;
    QStringList texts;
    // One pass collects both views of the labels: all texts, for the headings, and the texts by
    // buddy, for the captions.
    for (QLabel *label : form->findChildren<QLabel *>()) {
        texts << label->text();
        if (label->buddy())
            captions.insert(label->buddy(), label->text());
    }
    QCOMPARE(captions.value(idCard), u"身份证号/护照号/回乡证号"_s);
    QCOMPARE(captions.value(birth), u"出生日期"_s);
    for (const Control &c : expected.controls) {
        // A pair is labelled at its province box and a date at its picker; the other kinds are
        // labelled at the box that carries their name.
        const QString name = c.kind == Kind::Pair ? c.name + u'1' : c.kind == Kind::Date ? c.second : c.name;
        QWidget *widget = child<QWidget>(name);
        QVERIFY2(widget, qPrintable(name));
        // A widget without a label gives an empty string, which equals the empty caption in the
        // tables. The same line therefore checks a caption and the absence of one.
        QCOMPARE(captions.value(widget), c.caption);
    }
    for (const QString &heading : expected.headings)
        QVERIFY2(texts.contains(heading), qPrintable(heading));

    // The pages: titles with their pick lists, hidden columns, single-row boxes, memo limits.
    for (int page = 1; page <= expected.pages.size(); ++page) {
        const Page &p = expected.pages.at(page - 1);
        const QByteArray what = p.widget.toUtf8();
        // Checks the tab order against the definition. Grids with equal titles, such as B and C in
        // category 4, are told apart by this.
        QCOMPARE(form->subRecords(page)->table(), def.tabs.at(page - 1).table);
        switch (p.kind) {
        case Page::Memo: {
            auto *memo = child<GbkMemo>(p.widget);
            // The memo is searched for in the whole form, so its place has to be checked
            // separately: it must lie inside the record page of this tab.
            QVERIFY2(memo && form->recordPage(page) && form->recordPage(page)->isAncestorOf(memo), what);
            QCOMPARE(memo->maxBytes(), p.memoMax);
            break;
        }
        case Page::Boxes: {
            RecordPage *record = form->recordPage(page);
            QVERIFY(record);
            for (const QString &name : p.titles.split(u'|'))
                QVERIFY2(record->findChild<QWidget *>(name), qPrintable(name));
            break;
        }
        case Page::Grid: {
            SubRecordGrid *grid = form->grid(page);
            QVERIFY2(grid && grid->view()->objectName() == p.widget, what);
            // Titles and hidden columns are compared as strings after the grid has been put into
            // the notation of the tables, pick lists included.
            const auto [titles, hidden] = gridShape(grid);
            QCOMPARE(titles, p.titles);
            QCOMPARE(hidden, p.hidden);
            break;
        }
        }
    }

    // Save: the write list is stored as the category writes it.
    const QString number = validIdentityNumber(u"11010519491231002"_s);
    // Set by code, so the handler for leaving the box is not called and the birth date stays as it
    // is until the next line.
    idCard->setText(number);
    // Differs on purpose from the number, whose digits 7 to 14 say 1949-12-31, to bring up the
    // question about the mismatch.
    birth->setDate(QDate(1970, 5, 6));
    values.insert(u"CSRQ"_s, u"1970-05-06"_s);
    values.insert(u"IDCARD"_s, number);
    // This box was only checked for its limit and stays empty. It belongs to the map so that its
    // column is compared and does not count as one without a control.
    values.insert(u"ZPWJ"_s, QString());
    save();
    // A birth date other than the number's is kept once the clerk confirms it.
    QCOMPARE(m_prompt.texts(), (QStringList{u"出生日期与身份证号码不符，是否继续保存？"_s, u"信息保存成功！"_s}));
    QVariantMap person = storedPerson();
    QVERIFY(!person.isEmpty());
    // The category code is written to the row by the save, although no control shows it.
    QCOMPARE(person.value(u"RCLX"_s).toInt(), code);
    const TableDef *table = schemaTable(u"t_jbqk"_s);
    QStringList unbound;
    // Walks the schema and not the map, so columns that nobody expects to be filled are examined
    // too. Every column falls into one of three groups: not written, written from a control, or
    // written without one.
    for (const ColumnDef &column : table->columns) {
        const QVariant stored = person.value(column.name);
        const QByteArray what = column.name.toUtf8();
        // These three are not entered by the clerk. RCLX has just been checked, RYID is used below
        // as a key, and ZT gets a test of its own.
        if (column.name == u"RYID"_s || column.name == u"RCLX"_s || column.name == u"ZT"_s)
            continue;
        if (!def.writeList.contains(column.name)) {
            // A column outside the write list must remain NULL. An empty string here would mean
            // that the save touches columns that do not belong to the category.
            QVERIFY2(stored.isNull(), what);
        } else if (values.contains(column.name)) {
            QCOMPARE(stored.toString(), values.value(column.name).toString());
        } else {
            unbound << column.name;
            // What a written column holds without a control depends on its type: a date becomes
            // NULL, anything else an empty text that is not NULL.
            if (column.kind == ColumnKind::Date)
                QVERIFY2(stored.isNull(), what);
            else
                QVERIFY2(!stored.isNull() && stored.toString().isEmpty(), what);
        }
    }
    if (expected.unbound) {
        // Both lists are sorted because the schema order of the columns is of no interest here,
        // only the set of names.
        unbound.sort();
        QStringList listed = *expected.unbound;
        listed.sort();
        QCOMPARE(unbound, listed);
    }

    // Sub-records after the first save: a grid row on page B and every memo page.
    const qlonglong ryid = form->PersonId();
    SubRecordModel *first = form->grid(1)->model();
    // Page 1 is a grid in all eleven categories, so it can be used without asking for its kind.
    QVERIFY(form->grid(1)->appendRow());
    int textColumn = -1;
    // Looks for the first visible text column after the keys. The position is not fixed, as the
    // grids begin with date columns or others depending on the category.
    for (int column = SubRecordModel::KeyColumnCount; column < first->columnCount() && textColumn < 0; ++column)
        if (first->columns().at(column).kind == ColumnKind::Text && !form->grid(1)->view()->isColumnHidden(column))
            textColumn = column;
    QVERIFY(textColumn >= 0);
    // Stored means the model accepted the text in full. The same column name is used below to read
    // it back from the table.
    QCOMPARE(first->enterText(0, textColumn, u"某院"_s), SubRecordModel::Entry::Stored);
    for (int page = 1; page <= expected.pages.size(); ++page) {
        if (expected.pages.at(page - 1).kind != Page::Memo)
            continue;
        // The page is brought to the front first so that the memo is visible when the keys arrive.
        form->pageControl()->setCurrentIndex(page);
        auto *memo = child<GbkMemo>(expected.pages.at(page - 1).widget);
        // The page number is part of the text, so two memo pages that write to each other's table
        // are noticed.
        QTest::keyClicks(memo, u"memo%1"_s.arg(page));
    }
    // A category that keeps ZT on its updates must not clear an export mark.
    QVERIFY(m_store->ExecSql(u"update t_jbqk set ZT = 1"_s));
    save();
    // Only the success message appears: the birth date still differs from the number, but the
    // question answered at the first save is not asked again.
    QCOMPARE(m_prompt.texts(), QStringList{u"信息保存成功！"_s});
    person = storedPerson();
    // If the write list contains ZT, the update sets it back to 0; otherwise the 1 put there above
    // must survive.
    QCOMPARE(person.value(u"ZT"_s).toInt(), def.writeList.contains(u"ZT"_s) ? 0 : 1);
    // Fixes which categories write ZT, so the expectation above cannot silently follow a changed
    // write list. Categories 6, 7 and 11 do not write it.
    QCOMPARE(def.writeList.contains(u"ZT"_s), code <= 5 || (code >= 8 && code <= 10));
    QCOMPARE(person.value(u"RCLX"_s).toInt(), code);
    // Sub-records are found by all three keys together. Querying with them also proves that the
    // save filled the key columns of each new row.
    const QVariantList keys = {ryid, number, code};
    // Table and column names cannot be bound as parameters, so they are inserted as quoted
    // identifiers; the key values are bound.
    QCOMPARE(m_store->SqlScalar(u"select \"%1\" from \"%2\" where RYID = ? and IDCARD = ? and RCLX = ?"_s.arg(
                                    first->columns().at(textColumn).name, first->table()),
                                keys),
             u"某院"_s);
    for (int page = 1; page <= expected.pages.size(); ++page) {
        if (expected.pages.at(page - 1).kind != Page::Memo)
            continue;
        const QString memoTable = def.tabs.at(page - 1).table;
        QCOMPARE(m_store->SqlScalar(
                     u"select CONTENT from \"%1\" where RYID = ? and IDCARD = ? and RCLX = ?"_s.arg(memoTable), keys),
                 u"memo%1"_s.arg(page));
    }

    // Loads back: blank after "新增", every value again once the person is chosen.
    child<QToolButton>(u"BtnNew"_s)->click();
    // A blank number and an empty first grid show that both the controls and the sub-records were
    // cleared. Without this the reload below could pass on values that had never left the screen.
    QVERIFY(idCard->text().isEmpty());
    QCOMPARE(form->subRecords(1)->rowCount(), 0);
    form->showChosenPerson(ryid);
    QCOMPARE(idCard->text(), number);
    QCOMPARE(birth->date(), QDate(1970, 5, 6));
    // The same map that was compared with the table is now compared with the form, so a value must
    // survive both directions.
    for (const Control &c : expected.controls) {
        const QString value = values.value(c.column).toString();
        switch (c.kind) {
        case Kind::Text:
            QCOMPARE(child<QLineEdit>(c.name)->text(), value);
            break;
        case Kind::Choice:
        case Kind::FixedList:
            QCOMPARE(child<QComboBox>(c.name)->currentText(), value);
            break;
        case Kind::Pair:
            // The stored text has to be split at the blank again; joining the two boxes must give
            // back the original value.
            QCOMPARE(child<QComboBox>(c.name + u'1')->currentText() + u' ' +
                         child<QComboBox>(c.name + u'2')->currentText(),
                     value);
            break;
        case Kind::Date:
        case Kind::Picker:
            // Both kinds keep their value in a line edit, the date under its first name and the
            // picker under its second.
            QCOMPARE(child<QLineEdit>(c.kind == Kind::Date ? c.name : c.second)->text(), value);
            break;
        }
    }
    QCOMPARE(form->subRecords(1)->rowCount(), 1);
    // Filling the controls from the store must not count as an edit, or each person looked at
    // would ask to be saved.
    QVERIFY(!form->IsModified());

    // Saved again unchanged, every column keeps its value; then any box counts as a change.
    const QVariantMap before = storedPerson();
    save();
    QCOMPARE(m_prompt.texts(), QStringList{u"信息保存成功！"_s});
    // Compares the complete row, so loading and saving may not change a single column, not even
    // turn an empty text into NULL.
    QCOMPARE(storedPerson(), before);
    const Control &last = expected.controls.last();
    if (last.kind == Kind::Text) {
        // One character less is enough for the form to count as changed. This runs for each
        // category whose last control is a text box.
        QTest::keyClick(child<QLineEdit>(last.name), Qt::Key_Backspace);
        QVERIFY(form->IsModified());
    }

    // Deleting the person clears every table of its tabs.
    form->pageControl()->setCurrentIndex(0);
    child<QToolButton>(u"BtnDel"_s)->click();
    QCOMPARE(m_store->SqlScalar(u"select count(*) from t_jbqk"_s), u"0"_s);
    // Checks every tab, including those that received no row in this test, so a table missing from
    // the deletion is found wherever this test has stored something.
    for (const CategoryTab &tab : def.tabs)
        QCOMPARE(m_store->SqlScalar(u"select count(*) from \"%1\""_s.arg(tab.table)), u"0"_s);
}

void TestCategoryLayouts::dateCheckOrder_data()
{
    // Reuses the rows of the main test, so all eleven categories are covered under the same names.
    categories_data();
}

void TestCategoryLayouts::dateCheckOrder()
{
    QFETCH(int, code);
    const Case expected = caseFor(code);
    // The form is needed only through child() and m_form from here on, so the returned pointer is
    // just tested.
    QVERIFY(makeForm(code));
    child<QLineEdit>(u"Edit_IDCARD"_s)->setText(validIdentityNumber(u"32010219800506123"_s));
    child<QLineEdit>(u"Edit_XM"_s)->setText(u"张三"_s);
    QHash<QString, QLineEdit *> boxes;
    // Every date box gets the same impossible month 13. The boxes let it be typed; only the save
    // rejects it. The map keeps the boxes by column, because the checks are listed by column.
    for (const Control &c : expected.controls) {
        if (c.kind != Kind::Date)
            continue;
        boxes.insert(c.column, child<QLineEdit>(c.name));
        QTest::keyClicks(boxes.value(c.column), u"2001-13-01"_s);
    }
    // Every bad date is reported in turn, each only once the ones before it are mended.
    for (const auto &[column, message] : expected.dateChecks) {
        // With several bad dates present, one save must report exactly one of them and stop. In
        // category 3 the first report is for CJDPRQ, and CJGZRQ comes up only after the other six
        // are mended.
        save();
        QCOMPARE(m_prompt.shown.size(), 1);
        QCOMPARE(m_prompt.shown.first().kind, u"hint"_s);
        QCOMPARE(m_prompt.shown.first().text, u8(message));
        // A refused save may leave nothing behind, not even a row without the date.
        QCOMPARE(m_store->SqlScalar(u"select count(*) from t_jbqk"_s), u"0"_s);
        QVERIFY2(boxes.value(u8(column)), column);
        // Mending means emptying the box: a missing date is allowed and only a malformed one is
        // reported.
        boxes.value(u8(column))->clear();
    }
    save();
    QCOMPARE(m_prompt.texts(), QStringList{u"信息保存成功！"_s});
    const QVariantMap person = storedPerson();
    // Emptied dates have to be stored as NULL and not as an empty text, unlike the text columns.
    for (const auto &[column, message] : expected.dateChecks)
        QVERIFY2(person.value(u8(column)).isNull(), column);
    for (const Control &c : expected.controls) {
        // A list left without a choice stores empty text, a pair left empty one blank.
        if (c.kind == Kind::FixedList)
            QVERIFY(!person.value(c.column).isNull() && person.value(c.column).toString().isEmpty());
        // Province and city are joined even when both are empty, so what remains is the blank
        // between them.
        if (c.kind == Kind::Pair)
            QCOMPARE(person.value(c.column).toString(), u" "_s);
    }

    // "新增" over a change not saved, answered "do not save", starts blank and stores nothing.
    child<QLineEdit>(u"Edit_XM"_s)->setText(u"李四"_s);
    m_prompt.clear();
    // Queued before the click, because the question is asked and answered while the handler runs.
    m_prompt.hintAnswers.enqueue(false);
    // The handler is called directly here, while the main test goes through the button.
    m_form->BtnNewClick();
    QVERIFY(child<QLineEdit>(u"Edit_IDCARD"_s)->text().isEmpty());
    QCOMPARE(m_store->SqlScalar(u"select XM from t_jbqk"_s), u"张三"_s);
}

void TestCategoryLayouts::birthDateFromNumber_data()
{
    // All categories are needed, since the rule for a stored person differs between category 1 and
    // the others.
    categories_data();
}

// A new person takes the birth date of the number; a stored person's new number keeps the date
// it has, except in category 1, which takes the new number's.
void TestCategoryLayouts::birthDateFromNumber()
{
    QFETCH(int, code);
    QVERIFY(makeForm(code));
    auto *idCard = child<QLineEdit>(u"Edit_IDCARD"_s);
    auto *birth = child<QDateEdit>(u"DT_CSRQ"_s);
    idCard->setText(validIdentityNumber(u"11010519491231002"_s));
    // Setting the text does not move the focus, so the handler that reads the birth date from the
    // number is called by hand.
    m_form->Edit_IDCARDExit();
    // The date stands in digits 7 to 14: in 11010519491231002 they are 19491231.
    QCOMPARE(birth->date(), QDate(1949, 12, 31));
    child<QLineEdit>(u"Edit_XM"_s)->setText(u"张三"_s);
    save();
    // No question about a mismatch may appear, because the date was taken from the number itself.
    QCOMPARE(m_prompt.texts(), QStringList{u"信息保存成功！"_s});
    QCOMPARE(m_store->SqlScalar(u"select CSRQ from t_jbqk"_s), u"1949-12-31"_s);

    // From here the person is stored. A date that matches neither number makes it visible which
    // one is kept when the number changes.
    birth->setDate(QDate(1960, 1, 1));
    idCard->setText(validIdentityNumber(u"32010219800506123"_s));
    m_form->Edit_IDCARDExit();
    // The new number says 1980-05-06. Category 1 takes that date over; the others keep the one set
    // two steps earlier.
    QCOMPARE(birth->date(), code == 1 ? QDate(1980, 5, 6) : QDate(1960, 1, 1));
}

void TestCategoryLayouts::businessPageOfCategory2()
{
    QVERIFY(makeForm(2));
    auto *members = child<QLineEdit>(u"Edit_JTCYS"_s);
    // The letter is refused while typing, but leading zeros are accepted at first, so 007 remains.
    QTest::keyClicks(members, u"0a07"_s);
    QCOMPARE(members->text(), u"007"_s);
    // Leaving the box turns 007 into 7. Key clicks alone do not finish the editing, so the signal
    // is emitted by hand.
    emit members->editingFinished();
    QCOMPARE(members->text(), u"7"_s);

    child<QLineEdit>(u"Edit_IDCARD"_s)->setText(validIdentityNumber(u"11010519491231002"_s));
    child<QLineEdit>(u"Edit_XM"_s)->setText(u"张三"_s);
    save();
    QCOMPARE(m_prompt.texts(), QStringList{u"信息保存成功！"_s});
    QCOMPARE(m_store->SqlScalar(u"select JTCYS from t_jbqk"_s), u"7"_s);

    // Page E: each first level offers the dictionary of its own second level.
    m_form->pageControl()->setCurrentIndex(4);
    auto *first = child<QComboBox>(u"ComboBox_JYFX1"_s);
    auto *second = child<QComboBox>(u"ComboBox_JYFX2"_s);
    QVERIFY(first && second);
    // The second list has nothing to offer until a first level is chosen.
    QCOMPARE(second->count(), 0);
    // From no selection, the down key picks the first item. Keys are used in this part because the
    // lists should react as they do for a user.
    QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(first->currentText(), u"种植业"_s);
    QCOMPARE(second->count(), 1);
    // The type name is built from the first level, 经营方向_ plus 种植业, and the seeded suffix shows
    // that exactly this type was loaded.
    QCOMPARE(second->itemText(0), u"经营方向_种植业甲"_s);
    QTest::keyClick(second, Qt::Key_Down);
    QCOMPARE(second->currentText(), u"经营方向_种植业甲"_s);
    save();
    QCOMPARE(m_prompt.texts(), QStringList{u"信息保存成功！"_s});
    QCOMPARE(m_store->SqlScalar(u"select JYFX2 from t_scjyqk"_s), u"经营方向_种植业甲"_s);

    // A new first level empties the second level in the row as well as on screen.
    QTest::keyClick(first, Qt::Key_Down);
    // The list already holds the items of the new first level while its text is empty, so the old
    // choice cannot be saved under the wrong heading.
    QCOMPARE(second->itemText(0), u"经营方向_养殖业甲"_s);
    QCOMPARE(second->currentText(), QString());
    QVERIFY(m_form->IsModified());
    // Goes down item by item to the end and so passes every first level. The loop ends because the
    // down key advances the index by one until the last item is reached.
    while (first->currentIndex() < first->count() - 1)
        QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(first->currentText(), u"其他"_s);
    // The last first level has no second level of its own, so the list becomes empty again.
    QCOMPARE(second->count(), 0);

    auto *assets = child<QLineEdit>(u"Edit_GDZCZE"_s);
    QTest::keyClicks(assets, u"12a.5x"_s);
    // The amount box takes digits and a decimal point and drops letters: of "12a.5x" it keeps
    // 12.5.
    QCOMPARE(assets->text(), u"12.5"_s);
    QTest::keyClicks(child<QLineEdit>(u"Edit_SCJYRS"_s), u"12"_s);
    save();
    QCOMPARE(m_prompt.texts(), QStringList{u"信息保存成功！"_s});
    const auto rows = m_store->query(u"select RYID, RCLX, JYFX1, JYFX2, GDZCZE, SCJYRS from t_scjyqk"_s);
    QVERIFY(rows && rows->rows.size() == 1);
    // The types count as well as the values: the category and the number of workers come back as
    // integers, the amount as text. The second level is empty because the first one was changed
    // after the earlier save.
    QCOMPARE(rows->rows.first(), (QVariantList{m_form->PersonId(), qlonglong(2), u"其他"_s, QString(),
                                               u"12.5"_s, qlonglong(12)}));
}

// Creates the application object that widgets need and runs every private slot. The include after
// it brings in the moc output, which a class with Q_OBJECT defined in a source file requires.
QTEST_MAIN(TestCategoryLayouts)
#include "tst_categorylayouts.moc"
