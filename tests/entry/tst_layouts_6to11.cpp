/*
 * Drives the real entry form of each category code from 6 to 11 against a hand-written
 * expectation. `caseFor` picks the expected controls, date messages, pages and captions, and
 * `makeForm` opens the form over a new database that `init` seeds with one entry per dictionary
 * type. `categories` takes one person through filling in, saving, loading, saving again and
 * deleting; its stages run in that order because the texts gathered while typing are what the
 * later stages compare. `dateCheckOrder` opens a form of its own, types a bad value into the date
 * boxes and mends them one by one in the listed order.
 */
#include "entry/CategoryForm.h"

#include "entry/CategoryCatalogue.h"
#include "entry/CategoryForms.h"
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
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

// The forms of categories 6 to 11 against their written layouts: every control with its column,
// limit and choices, every page with its titles, a save that stores what the category writes
// and loads back, and the order of the date checks.

namespace {

// Selects the branch taken in the fill and reload switches of `categories`, and with it which
// fields of `Control` have a meaning. A new kind needs a case in both switches, and may need one
// where the captioned widget's name is chosen.
enum class Kind { Text, Choice, FixedList, Pair, Date, Picker };

struct Control {
    Kind kind = Kind::Text;
    QString name;   // the box; a pair's stem; a date field's text box; the picker's list
    QString second; // a date field's picker; the picker's text box
    // Key of the expected text and of the stored row. It can differ from the widget name:
    // `Edit_DWLSBM` of category 6 stores `DWSSBM`, and `DT_GGRQ` of category 7 belongs to
    // `LXGGRQ`.
    QString column;
    // Limit that typing must be cut at; for a pair it is the province box. It stays 0 for dates,
    // fixed lists and the picker, whose branches don't use it.
    int max = 0;
    int max2 = 0;      // a pair's city box; the picker's text box
    QStringList items; // fixed items
    // Type whose seeded entry must be the list's sole item. When it is empty, a `Choice` is
    // compared with `items` instead.
    QString dictionary;
};

// A `memoMax` above 0 makes this a memo page; 0 makes it a grid page, and then titles, hidden
// columns and picks apply. A page's place in `Case::pages` plus one is its tab index, because tab
// 0 is the main page.
struct Page {
    QString widget; // the grid or the memo
    QStringList titles;
    QStringList hidden;
    int memoMax = 0;
    // Column name with the literal items of its pick list. A grid column named in neither pick
    // member is expected to have an empty list.
    QList<std::pair<QString, QStringList>> fixedPicks;
    // Column name with a dictionary type, which stands for that type's one seeded entry. It is
    // applied after `fixedPicks`, so it would win if a column were in both.
    QList<std::pair<QString, QString>> dictionaryPicks;
};

struct Case {
    QList<Control> controls;
    // The order is the order in which save must report bad dates. There must be as many entries as
    // there are `Date` controls, which `categories` counts.
    QList<std::pair<QString, QString>> dateChecks; // column, message
    QList<Page> pages;
    // Unset means the leftovers aren't compared, as for categories 8 to 10. Set but empty is
    // stricter: each column the category writes must then have a control.
    std::optional<QStringList> unbound; // write-list columns without a control, when the layout lists them
    // Captions that differ from the common ones, by the control they stand beside.
    QHash<QString, QString> labels;
    // Texts that must appear on some label of the form, whether or not that label has a buddy.
    QStringList headings;
};

using Labels = std::initializer_list<std::pair<const char *, const char *>>;

QHash<QString, QString> labelMap(Labels labels)
{
    // A name listed twice would keep its last caption, because `insert` replaces the earlier
    // value.
    QHash<QString, QString> out;
    for (const auto &[name, label] : labels)
        out.insert(QString::fromUtf8(name), QString::fromUtf8(label));
    return out;
}

// Captions shared by the categories that have the control; a control in neither map stands
// beside the previous one without a caption of its own.
const QHash<QString, QString> &commonLabels()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid. A
    // date is keyed by its picker and a pair by its first box, the widgets that carry the caption.
    static const QHash<QString, QString> labels = labelMap({
        {"Edit_XM", "姓名"},
        {"Edit_ZYM", "曾用名"},
        {"DT_CSRQ", "出生日期"},
        {"ComboBox_XB", "性别"},
        {"ComboBox_JG1", "籍贯"},
        {"ComboBox_CSD1", "出生地"},
        {"ComboBox_MZ", "民族"},
        {"ComboBox_HYZK", "婚姻状况"},
        {"ComboBox_JKZK", "健康状况"},
        {"ComboBox_ZZMM", "政治面貌"},
        {"DT_CJDPRQ", "参加党派日期"},
        {"ComboBox_ZZMMZS", "政治面貌注释"},
        {"ComboBox_WHCD", "文化程度"},
        {"ComboBox_ZGXW", "最高学位"},
        {"DT_CJGZRQ", "参加工作日期"},
        {"Edit_ZWYZ", "掌握语种"},
        {"ComboBox_ZGZT", "在岗状态"},
        {"Edit_GZDW", "工作单位\n（全称）"},
        {"ComboBox_DWSZZQ1", "单位所在政区"},
        {"ComboBox_DWLSGX", "单位隶属关系"},
        {"ComboBox_DWSSHY", "单位所属行业"},
        {"ComboBox_DWXZ", "单位性质"},
        {"Edit_HJSZZ", "户籍所在地"},
        {"ComboBox_GHTQQK", "港澳台侨情况说明"},
        {"Edit_JTZZ", "家庭住址及邮政编码"},
        {"Edit_QYZZ", "单位住址及邮政编码"},
        {"Edit_BGDH", "办公电话"},
        {"Edit_ZZDH", "住宅电话"},
        {"Edit_SJHM", "手机号码"},
        {"Edit_EMAIL", "E-mail地址"},
        {"DT_YJRQ", "柔性引进日期"},
        {"Edit_YJYGZDW", "柔性引进原工作单位"},
        {"ComboBox_XL", "最高学历"},
        {"Edit_BYXX", "最后毕业学校"},
    });
    return labels;
}

// The tables hold narrow literals with Chinese text, so the bytes must be decoded explicitly as
// UTF-8.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList u8s(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << u8(t);
    return out;
}

// Base of the other control builders, which start from its result and then change the kind. Left
// as it is, it describes a plain line edit, even where the name begins with `ComboBox_`.
Control text(const char *name, const char *column, int max)
{
    Control c;
    c.name = u8(name);
    c.column = u8(column);
    c.max = max;
    return c;
}

// An editable combo box: text outside its list is accepted, cut at `max` and stored. With the type
// 民族 the list must be exactly 民族-甲.
Control choice(const char *name, const char *column, int max, const char *dictionary)
{
    Control c = text(name, column, max);
    c.kind = Kind::Choice;
    c.dictionary = u8(dictionary);
    return c;
}

// The dictionary stays empty, so the list is compared with these two items in this order. The box
// is editable as well, and with a limit of 1 the four letters typed leave one.
Control sex()
{
    Control c = text("ComboBox_XB", "XB", 1);
    c.kind = Kind::Choice;
    c.items = u8s({"男", "女"});
    return c;
}

// A list that can't be typed into, hence no limit. It must start with nothing chosen.
Control yesNo(const char *name, const char *column)
{
    Control c = text(name, column, 0);
    c.kind = Kind::FixedList;
    c.items = u8s({"是", "否"});
    return c;
}

// The stem gets 1 and 2 appended to name the two boxes, and 10 is the limit of the first. Both
// texts go into one column joined by a space, so `JG` with a city limit of 35 stores 10 + 1 + 35 =
// 46 characters.
Control pair(const char *stem, const char *column, int cityMax)
{
    Control c = text(stem, column, 10);
    c.kind = Kind::Pair;
    c.max2 = cityMax;
    return c;
}

// Two widgets serve one column: the test types into and reads the text box, while the picker is
// the one that carries the caption.
Control date(const char *textName, const char *pickerName, const char *column)
{
    Control c = text(textName, column, 0);
    c.kind = Kind::Date;
    c.second = u8(pickerName);
    return c;
}

// The list only feeds the text box. The limit of 40 belongs to `Edit_ZZMM`, and that box is what
// is read back after loading.
Control politicalStatus()
{
    Control c = text("ComboBox_ZZMM", "ZZMM", 0);
    c.kind = Kind::Picker;
    c.second = QStringLiteral("Edit_ZZMM");
    c.max2 = 40;
    c.dictionary = QStringLiteral("政治面貌");
    return c;
}

// `titles` are the visible headers in order, `hidden` are column names rather than titles.
// `memoMax` stays 0, which marks the page as a grid.
Page grid(const char *name, std::initializer_list<const char *> titles, std::initializer_list<const char *> hidden = {})
{
    Page p;
    p.widget = u8(name);
    p.titles = u8s(titles);
    p.hidden = u8s(hidden);
    return p;
}

// `max` must be above 0, or the page would be checked as a grid. It is compared with the memo's
// byte limit.
Page memo(const char *name, int max)
{
    Page p;
    p.widget = u8(name);
    p.memoMax = max;
    return p;
}

// Each category copies this list and appends to the copy, so the constant itself doesn't change
// and `XM` and `ZYM` get indexes 0 and 1 throughout.
const QList<Control> nameRows = {text("Edit_XM", "XM", 20), text("Edit_ZYM", "ZYM", 20)};

// `ComboBox_SXZY` is expected to be a plain line edit that stores `ZY`, so it is listed with
// `text`. The second widget of a row, such as `Edit_DRZW1` beside its date, is in neither caption
// map and so must have no label.
Case category6()
{
    Case c;
    c.controls = nameRows;
    c.controls << sex() << pair("ComboBox_JG", "JG", 35) << pair("ComboBox_CSD", "CSD", 35)
               << choice("ComboBox_MZ", "MZ", 20, "民族") << choice("ComboBox_HYZK", "HYZK", 10, "婚姻状况")
               << choice("ComboBox_JKZK", "JKZK", 10, "健康状况") << politicalStatus()
               << date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ")
               << choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "政治面貌注释")
               << choice("ComboBox_WHCD", "WHCD", 20, "文化程度") << choice("ComboBox_ZGXW", "ZGXW", 20, "最高学位")
               << text("Edit_ZWYZ", "ZWYZ", 80) << date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ")
               << text("ComboBox_SXZY", "ZY", 100) << choice("ComboBox_ZGZT", "ZGZT", 20, "在岗状态")
               << choice("ComboBox_CSZY", "CSZY", 40, "从事专业") << text("Edit_ZYZGZC", "ZYZGZC", 100)
               << text("Edit_GZDW", "GZDW", 100) << pair("ComboBox_DWSZZQ", "DWSZZQ", 20)
               << text("Edit_XRXZZW", "XRXZZW", 100) << text("Edit_ZWJB", "ZWJB", 20)
               << text("Edit_DWLSBM", "DWSSBM", 40) << choice("ComboBox_DWLSGX", "DWLSGX", 20, "单位隶属关系")
               << choice("ComboBox_DWDJLX", "DWDJLX", 20, "单位登记类型")
               << choice("ComboBox_DWSSHY", "DWSSHY", 40, "单位所属行业")
               << choice("ComboBox_DWLB", "DWLB", 20, "单位类别") << choice("ComboBox_GKHY", "GKHY", 20, "归口行业")
               << text("Edit_HJSZZ", "HJSZZ", 40) << choice("ComboBox_GHTQQK", "GHTQQK", 40, "港澳台侨情况说明")
               << date("Edit_TopZKYYS1", "DT_DXRQ1", "DXRQ1") << text("Edit_DRZW1", "DRZW1", 100)
               << date("Edit_TopZKYYS2", "DT_DXRQ2", "DXRQ2") << text("Edit_DRZW2", "DRZW2", 100)
               << text("Edit_ZCYYAH", "ZCYYAH", 200) << text("Edit_JTZZ", "JTZZ", 100)
               << text("Edit_JTYZBM", "JTYZBM", 6) << text("Edit_QYZZ", "QYZZ", 100) << text("Edit_QYYZBM", "QYYZBM", 6)
               << text("Edit_BGDH", "BGDH", 20) << text("Edit_ZZDH", "ZZDH", 20) << text("Edit_SJHM", "SJHM", 15)
               << text("Edit_EMAIL", "EMAIL", 50) << date("Edit_TopYJRQ", "DT_YJRQ", "YJRQ")
               << text("Edit_YJYGZDW", "YJYGZDW", 100) << date("Edit_TopGGRQ", "DT_LXGGRQ", "LXGGRQ")
               << date("Edit_TopJLQRQ", "DT_JLQRQ", "JLQRQ") << text("Edit_GJ", "GJ", 20);
    // Here the checks follow the order of the date controls. Messages are compared character by
    // character, so the space before 格式 in the last one counts.
    c.dateChecks = {{u8("CJDPRQ"), u8("参加党派日期格式不正确！")},
                    {u8("CJGZRQ"), u8("参加工作日期格式不正确！")},
                    {u8("DXRQ1"), u8("中科院院士当选日期格式不正确！")},
                    {u8("DXRQ2"), u8("工程院院士当选日期格式不正确！")},
                    {u8("YJRQ"), u8("引进日期格式不正确！")},
                    {u8("LXGGRQ"), u8("海外留学、归国人员归国日期格式不正确！")},
                    {u8("JLQRQ"), u8("取得中国\"永久居留权\"日期 格式不正确！")}};
    // Eleven grids and two memos, so the form must have 13 + 1 = 14 tabs. The first page has to be
    // a grid with a visible text column, because the sub-record steps write into page 1.
    c.pages = {
        grid("DBGridEhB", {"起始日期", "终止日期", "院校", "所学专业", "学历", "学位", "毕(结、肄)业"}),
        grid("DBGridEhC", {"起始日期", "终止日期", "所在单位及部门", "职务"}, {"SZBM", "GZGW", "ZZFG"}),
        grid("DBGridEhD", {"起始日期", "终止日期", "所在单位及部门", "主办单位", "培训类别"}, {"PXBMC", "PXNR"}),
        grid("DBGridEhE", {"名称", "届别", "职务", "备注"}),
        grid("DBGridEhF", {"起始日期", "终止日期", "任职学术组织和社会团体名称", "担任职务"}),
        grid("DBGridEhG", {"专业技术职务", "起始日期", "终止日期", "聘任单位"}),
        grid("DBGridEhH", {"职务名称", "起始日期", "终止日期", "任职单位"}),
        grid("DBGridEhI", {"荣誉称号", "表彰日期", "授予单位"}, {"JB", "MC"}),
        grid("DBGridEhJ", {"项目名称", "奖励名称", "排名", "获奖日期", "授予单位"}),
        grid("DBGridEhK", {"论著（论文）名称", "署名顺序", "出版社或刊物名称", "出版（发表）时间"}),
        grid("DBGridEhL", {"与本人关系", "姓名", "出生日期", "政治面貌", "工作单位", "工作职务"}),
        memo("Memo_yjjs", 2000),
        memo("Memo_bsyjb", 400),
    };
    // Assigned on purpose although it is empty: this turns the comparison on and demands that no
    // written column lacks a control.
    c.unbound = QStringList();
    c.labels = labelMap({{"ComboBox_SXZY", "所学专业"},
                         {"ComboBox_CSZY", "从事专业"},
                         {"Edit_ZYZGZC", "职业资格、职称"},
                         {"Edit_XRXZZW", "现任行政职务"},
                         {"Edit_ZWJB", "职务级别"},
                         {"Edit_DWLSBM", "单位隶属部门"},
                         {"ComboBox_DWDJLX", "单位登记类型"},
                         {"ComboBox_DWLB", "单位类别"},
                         {"ComboBox_GKHY", "归口行业"},
                         {"DT_DXRQ1", "中科院院士"},
                         {"DT_DXRQ2", "工程院院士"},
                         {"Edit_ZCYYAH", "专长及业余爱好"},
                         {"DT_LXGGRQ", "海外留学、归国人员归国年份"},
                         {"DT_JLQRQ", "取得中国\"永久居留权\"日期及国籍"}});
    c.headings = u8s({"院士名称", "当选日期", "所在学部及担任职务"});
    return c;
}

// The limits are this category's own, for instance 10 for `ZGZT` where category 6 has 20, and `XL`
// takes its entries from the type 文化程度. Don't carry a number over from a neighbouring category.
Case category7()
{
    Case c;
    c.controls = nameRows;
    c.controls << sex() << pair("ComboBox_CSD", "CSD", 35) << choice("ComboBox_MZ", "MZ", 20, "民族")
               << choice("ComboBox_HYZK", "HYZK", 10, "婚姻状况") << choice("ComboBox_JKZK", "JKZK", 10, "健康状况")
               << politicalStatus() << date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ")
               << choice("ComboBox_XL", "XL", 40, "文化程度") << text("Edit_BYXX", "BYXX", 80)
               << choice("ComboBox_ZGXW", "ZGXW", 20, "最高学位") << date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ")
               << text("Edit_ZWYZ", "ZWYZ", 80) << text("Edit_ZY", "ZY", 100)
               << choice("ComboBox_ZGZT", "ZGZT", 10, "在岗状态") << text("Edit_ZW", "ZW", 40)
               << text("Edit_JSZC", "JSZC", 100) << text("Edit_HJSZZ", "HJSZZ", 40) << text("Edit_GZDW", "GZDW", 100)
               << choice("ComboBox_DWXZ", "DWXZ", 20, "单位性质")
               << choice("ComboBox_DWSSHY", "DWSSHY", 40, "单位所属行业") << date("Edit_TopCBSJ", "DT_CBSJ", "CBSJ")
               << text("Edit_YWHWXXGZJL", "YWHWXXGZJL", 2) << text("Edit_NGJN", "NGJN", 80)
               << text("Edit_XXJN", "XXJN", 20) << text("Edit_SFCDKJXM", "SFCDKJXM", 2)
               << text("Edit_KJXMSL", "KJXMSL", 10) << text("Edit_JTZZ", "JTZZ", 100)
               << text("Edit_JTYZBM", "JTYZBM", 6) << text("Edit_QYZZ", "QYZZ", 100) << text("Edit_QYYZBM", "QYYZBM", 6)
               << text("Edit_BGDH", "BGDH", 20) << text("Edit_ZZDH", "ZZDH", 20) << text("Edit_SJHM", "SJHM", 15)
               << text("Edit_EMAIL", "EMAIL", 50) << date("Edit_TopYJRQ", "DT_YJRQ", "YJRQ")
               << date("Edit_TopGGRQ", "DT_GGRQ", "LXGGRQ") << text("Edit_BZ", "BZ", 150);
    c.dateChecks = {{u8("CJDPRQ"), u8("参加党派日期格式不正确！")},
                    {u8("CJGZRQ"), u8("参加工作日期格式不正确！")},
                    {u8("CBSJ"), u8("创办时间格式不正确！")},
                    {u8("YJRQ"), u8("引进日期格式不正确！")},
                    {u8("LXGGRQ"), u8("归国日期格式不正确！")}};
    // Twelve grids and three memos make 15 pages and 16 tabs. Training comes before employment
    // here, the reverse of category 6, and the grid names follow the tab order.
    c.pages = {
        grid("DBGridEhB", {"起始日期", "终止日期", "院校", "所学专业", "学历"}, {"XW", "BIYE"}),
        grid("DBGridEhC", {"起始日期", "终止日期", "所在单位及部门", "主办单位", "培训类别"}, {"PXBMC", "PXNR"}),
        grid("DBGridEhD", {"起始日期", "终止日期", "所在单位及部门", "职务"}, {"SZBM", "GZGW", "ZZFG"}),
        grid("DBGridEhE", {"名称", "届别", "职务", "备注"}),
        grid("DBGridEhF", {"起始日期", "终止日期", "任职学术组织和社会团体名称", "担任职务"}),
        grid("DBGridEhG", {"专业技术职务", "起始日期", "终止日期", "聘任单位"}),
        grid("DBGridEhH", {"职务名称", "起始日期", "终止日期", "任职单位"}),
        grid("DBGridEhI", {"项目名称", "起始日期", "终止日期", "级别"}),
        grid("DBGridEhJ", {"论著（论文）名称", "署名顺序", "出版社或刊物名称", "出版（发表）时间"}),
        grid("DBGridEhK", {"奖励名称", "获奖日期", "授予单位"}, {"JB", "MC"}),
        grid("DBGridEhL", {"名称", "专利或软件著作权号", "本人权益"}),
        grid("DBGridEhM", {"姓名", "与本人关系", "出生日期", "工作单位", "职务"}, {"ZZMM"}),
        memo("Memo_yjjs", 2000),
        memo("Memo_bsyjb", 400),
        memo("DBMemo_kydwshyj", 400),
    };
    // The save writes these columns although nothing on the form fills them. Each must be stored
    // as empty text, or as NULL if it is a date.
    c.unbound = u8s({"ZWJB", "DWDJLX", "DWLB", "GKHY"});
    // `Edit_GZDW` and `DT_YJRQ` also have common captions; the entries here take precedence. The
    // runs of spaces inside the first two captions are part of the comparison.
    c.labels = labelMap({{"Edit_ZY", "专    业"},
                         {"Edit_ZW", "职    务"},
                         {"Edit_JSZC", "技术职称"},
                         {"Edit_GZDW", "所在单位名称"},
                         {"DT_CBSJ", "创办时间"},
                         {"Edit_YWHWXXGZJL", "有无海外学习或工作经历"},
                         {"Edit_NGJN", "在哪个国家、学习几年"},
                         {"Edit_SFCDKJXM", "是否承担科技项目"},
                         {"Edit_KJXMSL", "承担过几项科技项目"},
                         {"DT_YJRQ", "引进日期"},
                         {"DT_GGRQ", "归国日期"},
                         {"Edit_BZ", "备注"}});
    return c;
}

// Shared by codes 8, 9 and 10. The flag, set for code 10 alone, turns `ComboBox_CSGZ` from a plain
// line edit into an editable combo box with dictionary entries; its column and its limit of 40
// stay the same. `unbound` is left unset, so leftover columns aren't compared with a list.
Case category8(bool occupationChoices)
{
    Case c;
    c.controls = nameRows;
    c.controls << sex() << pair("ComboBox_JG", "JG", 35) << pair("ComboBox_CSD", "CSD", 35)
               << choice("ComboBox_MZ", "MZ", 20, "民族") << choice("ComboBox_HYZK", "HYZK", 10, "婚姻状况")
               << choice("ComboBox_JKZK", "JKZK", 10, "健康状况") << politicalStatus()
               << date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ")
               << choice("ComboBox_ZZMMZS", "ZZMMZS", 100, "政治面貌注释")
               << date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ") << choice("ComboBox_ZGZT", "ZGZT", 20, "在岗状态")
               << choice("ComboBox_WHCD", "WHCD", 20, "文化程度") << choice("ComboBox_ZGXW", "ZGXW", 20, "最高学位")
               << text("Edit_ZWYZ", "ZWYZ", 80) << text("Edit_GZDW", "GZDW", 100)
               << choice("ComboBox_DWXZ", "DWXZ", 20, "单位性质") << text("Edit_DWSSBM", "DWSSBM", 40)
               << choice("ComboBox_DWLSGX", "DWLSGX", 20, "单位隶属关系")
               << choice("ComboBox_DWSSHY", "DWSSHY", 40, "单位所属行业") << pair("ComboBox_DWSZZQ", "DWSZZQ", 20)
               << (occupationChoices ? choice("ComboBox_CSGZ", "CSGZ", 40, "从事职业（工种）")
                                     : text("ComboBox_CSGZ", "CSGZ", 40))
               << choice("ComboBox_JNDJ", "JNDJ", 20, "技能等级") << date("Edit_TopQDDJRQ", "DT_DJRQ", "DJRQ")
               << choice("ComboBox_JNZW", "JNZW", 20, "技能职务") << date("Edit_TopPYRQ", "DT_PYRQ", "PYRQ")
               << text("Edit_HJSZZ", "HJSZZ", 40) << choice("ComboBox_GHTQQK", "GHTQQK", 20, "港澳台侨情况说明")
               << text("Edit_JNZC", "JNZC", 40) << text("Edit_JTZZ", "JTZZ", 100) << text("Edit_JTYZBM", "JTYZBM", 6)
               << text("Edit_QYZZ", "QYZZ", 100) << text("Edit_QYYZBM", "QYYZBM", 6) << text("Edit_BGDH", "BGDH", 20)
               << text("Edit_ZZDH", "ZZDH", 20) << text("Edit_SJHM", "SJHM", 15) << text("Edit_EMAIL", "EMAIL", 50)
               << date("Edit_TopYJRQ", "DT_YJRQ", "YJRQ") << text("Edit_YJYGZDW", "YJYGZDW", 100);
    // Not the order of the controls: `CJGZRQ` is the second date on the form but the last one
    // reported.
    c.dateChecks = {{u8("CJDPRQ"), u8("参加党派日期格式不正确！")},
                    {u8("DJRQ"), u8("取得最高技能等级时间格式不正确！")},
                    {u8("PYRQ"), u8("聘用时间格式不正确！")},
                    {u8("YJRQ"), u8("柔性引进时间格式不正确！")},
                    {u8("CJGZRQ"), u8("参加工作时间格式不正确！")}};
    // Pages with pick lists are built as variables first, since `grid` sets only titles and hidden
    // columns. The pages left inline are therefore expected to have no pick list on any column.
    Page study = grid("DBGridEhB", {"起始日期", "终止日期", "院校", "专业类别", "学历", "学位", "毕（结、肄）业"});
    study.dictionaryPicks = {{u8("ZYLB"), u8("专业类别")}, {u8("XL"), u8("文化程度")}, {u8("XW"), u8("最高学位")}};
    // These items come from the form itself and not from the dictionary, so they are compared as
    // written and in this order.
    study.fixedPicks = {{u8("BIYE"), u8s({"毕业", "结业", "肄业"})}};
    Page training =
        grid("DBGridEhC", {"起始日期", "终止日期", "培训班（进修）名称", "主办单位", "培训班类别"}, {"PXNR"});
    training.dictionaryPicks = {{u8("PXBLB"), u8("培训班类别")}};
    Page awards = grid("DBGridEhH", {"荣誉称号", "获奖日期", "授予单位", "级别", "名次"});
    awards.dictionaryPicks = {{u8("RYCH"), u8("奖励或荣誉名称")}, {u8("JB"), u8("级别")}};
    c.pages = {
        study,
        training,
        grid("DBGridEhD", {"起始日期", "终止日期", "所在单位及部门", "工作岗位"}, {"SZBM", "ZW", "ZZFG"}),
        grid("DBGridEhE", {"名称", "届别", "职务", "备注"}),
        grid("DBGridEhF", {"起始日期", "终止日期", "任职学术组织和社会团体名称", "担任职务"}),
        grid("DBGridEhG", {"起始日期", "终止日期", "课题或项目名称", "成果名称", "完成人排序"}),
        awards,
        grid("DBGridEhI", {"论著（论文）名称", "出版（发表）时间", "署名顺序", "出版社或刊物名称"}),
        grid("DBGridEhJ", {"与本人关系", "姓名", "出生日期", "政治面貌", "工作单位及职务"}, {"GZZW"}),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    c.labels = labelMap({{"Edit_DWSSBM", "单位隶属部门"},
                         {"ComboBox_CSGZ", "从事职业\n（工种）"},
                         {"ComboBox_JNDJ", "技能等级"},
                         {"DT_DJRQ", "取得最高技能等级时间"},
                         {"ComboBox_JNZW", "技能职务"},
                         {"DT_PYRQ", "聘用时间"},
                         {"Edit_JNZC", "技能专长"}});
    return c;
}

// `ComboBox_XW` stores into `ZGXW`, and the `RzEdit_` boxes are ordinary line edits. The list ends
// with a fixed list rather than a text box, so the closing Backspace step of `categories` doesn't
// run for this code.
Case category11()
{
    Case c;
    c.controls = nameRows;
    c.controls << sex() << pair("ComboBox_JG", "JG", 35) << choice("ComboBox_MZ", "MZ", 20, "民族")
               << text("Edit_HJSZZ", "HJSZZ", 40) << choice("ComboBox_HYZK", "HYZK", 10, "婚姻状况")
               << politicalStatus() << date("Edit_TopCJDPRQ", "DT_CJDPRQ", "CJDPRQ")
               << choice("ComboBox_XL", "XL", 20, "文化程度") << choice("ComboBox_XW", "ZGXW", 20, "最高学位")
               << text("Edit_ZY", "ZY", 100) << text("Edit_ZWYZ", "ZWYZ", 80) << text("Edit_BYXX", "BYXX", 80)
               << text("RzEdit_ZCLY", "ZCLY", 100) << date("Edit_TopCJGZRQ", "DT_CJGZRQ", "CJGZRQ")
               << text("RzEdit_LSZGZH", "LSZGZH", 100) << text("RzEdit_QDZGFS", "QDZGFS", 100)
               << date("Edit_TopQDZGSJ", "DT_QDZGSJ", "QDZGSJ") << text("RzEdit_LSZYZH", "LSZYZH", 100)
               << text("Edit_ZYZLB", "ZYZLB", 100) << text("Edit_GZDW", "GZDW", 100) << text("Edit_ZW", "ZW", 40)
               << text("Edit_QYZZ", "QYZZ", 100) << text("Edit_QYYZBM", "QYYZBM", 6) << text("Edit_JTZZ", "JTZZ", 100)
               << text("Edit_JTYZBM", "JTYZBM", 6) << text("Edit_BGDH", "BGDH", 20) << text("Edit_ZZDH", "ZZDH", 20)
               << text("Edit_SJHM", "SJHM", 15) << text("Edit_EMAIL", "EMAIL", 50)
               << choice("ComboBox_GHTQQK", "GHTQQK", 20, "港澳台侨情况说明")
               << text("Edit_HWLXGGRYSZGJ", "HWLXGGRYSZGJ", 40) << date("Edit_TopGGRQ", "DT_LXGGRQ", "LXGGRQ")
               << yesNo("ComboBox_ZGWHGATQDZYXLD", "ZGWHGATQDZYXLD")
               << yesNo("ComboBox_JYWGLSSHDBCZYJLD", "JYWGLSSHDBCZYJLD") << yesNo("ComboBox_QDGWLSZGD", "QDGWLSZGD");
    c.dateChecks = {{u8("CJDPRQ"), u8("参加党派日期格式不正确！")},
                    {u8("CJGZRQ"), u8("参加工作日期格式不正确！")},
                    {u8("QDZGSJ"), u8("取得资格时间格式不正确！")},
                    {u8("LXGGRQ"), u8("归国时间格式不正确！")}};
    const QStringList biye = u8s({"毕业", "结业", "肄业"});
    // This grid and the next show the same titles but hide different columns, `YXXZY` here and
    // `YXXJZY` there, so the two can't share one definition.
    Page fullTime = grid("DBGridEhB", {"起始日期", "终止日期", "院校", "专业", "学历", "学位", "毕（结、肄）业"},
                         {"YXXZY", "XB", "ZYLB"});
    fullTime.fixedPicks = {{u8("BIYE"), biye}};
    Page partTime = grid("DBGridEhC", {"起始日期", "终止日期", "院校", "专业", "学历", "学位", "毕（结、肄）业"},
                         {"YXXJZY", "XB", "ZYLB"});
    partTime.fixedPicks = {{u8("BIYE"), biye}};
    c.pages = {
        fullTime,
        partTime,
        grid("DBGridEhD", {"参加培训年份", "培训时间", "培训层次", "培训（进修）班名称", "主要培训（进修）内容",
                           "培训类型", "培训渠道"}),
        grid("DBGridEhE", {"起始日期", "终止日期", "所在单位及部门", "职务"}, {"SZBM", "GZGW", "ZZFG"}),
        grid("DBGridEhF", {"名称", "届别", "职务", "起始日期", "终止日期", "备注"}),
        grid("DBGridEhG", {"起始日期", "终止日期", "任职学术组织和社会团体名称", "担任职务", "备注"}),
        grid("DBGridEhH", {"职业资格", "获得时间"}),
        grid("DBGridEhI", {"荣誉称号（奖励或荣誉名称）", "获奖日期（表彰日期）", "授予单位"}, {"JB", "MC"}),
        grid("DBGridEhJ", {"专业技术职务", "起始日期", "终止日期", "聘任单位"}),
        grid("DBGridEhK", {"论著（论文）名称", "出版社或刊物名称", "出版（发表）时间", "获得奖项"}, {"SMXS"}),
        grid("DBGridEhL", {"与本人关系", "姓名", "出生日期", "政治面貌", "工作单位及职务"}, {"GZZW"}),
        memo("Memo_yjjs", 1000),
        memo("Memo_bsyjb", 400),
    };
    c.unbound = QStringList();
    // Both postcode boxes carry the same caption here, while in the other categories they have
    // none. Captions are looked up by the widget they belong to, so equal texts don't clash.
    c.labels = labelMap({{"ComboBox_XW", "最高学位"},
                         {"Edit_ZY", "专业"},
                         {"Edit_ZWYZ", "掌握语种及程度"},
                         {"RzEdit_ZCLY", "专长领域"},
                         {"RzEdit_LSZGZH", "律师资格证号"},
                         {"RzEdit_QDZGFS", "取得资格方式"},
                         {"DT_QDZGSJ", "取得资格时间"},
                         {"RzEdit_LSZYZH", "律师执业证号"},
                         {"Edit_ZYZLB", "执业证类别"},
                         {"Edit_GZDW", "工作单位"},
                         {"Edit_ZW", "职务"},
                         {"Edit_QYZZ", "所在单位地址"},
                         {"Edit_QYYZBM", "邮政编码"},
                         {"Edit_JTZZ", "家庭住址"},
                         {"Edit_JTYZBM", "邮政编码"},
                         {"Edit_HWLXGGRYSZGJ", "海外留学、归国人员所在国家"},
                         {"DT_LXGGRQ", "归国年份"},
                         {"ComboBox_ZGWHGATQDZYXLD", "在国外或港、澳、台取得专业学历的"},
                         {"ComboBox_JYWGLSSHDBCZYJLD", "具有在外国律师所或驻华代表处执业经历的"},
                         {"ComboBox_QDGWLSZGD", "取得国外律师资格的"}});
    return c;
}

// Codes 8 and 9 reach the default branch, and so would a code outside 6 to 11.
Case caseFor(int code)
{
    switch (code) {
    case 6:
        return category6();
    case 7:
        return category7();
    case 10:
        return category8(true);
    case 11:
        return category11();
    default:
        return category8(false);
    }
}

// One key event carrying the whole text, as a paste-like burst the limit must cut.
void typeInto(QWidget *widget, const QString &text)
{
    // `Qt::Key_unknown` stands for no editing key, so only the text of the event matters.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

// The one entry every dictionary type gets in the test database.
QString seededName(const QString &type)
{
    // The suffix makes the name differ from its type, so a list filled with the type instead of
    // the name doesn't match.
    return type + QStringLiteral("-甲");
}

// Gives each control its own fill letter, so two columns stored the wrong way round show up. Index
// 0 gives a, 26 gives A, and 52 would start again at a; the longest list here, category 6, has 49
// controls.
QString letter(int index)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return QString(letters.at(index % letters.size()));
}

} // namespace

// Qt Test calls `init` and `cleanup` around each data row, so the codes share no stored data. The
// context holds plain pointers to the store and the prompt, which therefore have to outlive the
// form.
class TestLayouts6to11 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void categories_data();
    void categories();
    void dateCheckOrder_data();
    void dateCheckOrder();

private:
    // The returned form stays owned by `m_form`, and the next call destroys it. Null means the
    // factory gave no `CategoryForm`.
    CategoryForm *makeForm(int code);
    // Searches the whole widget tree of the current form, so `makeForm` must have succeeded first.
    // The result is null when no child has both this name and this type.
    template<typename T> T *child(const QString &name) const { return m_form->findChild<T *>(name); }
    QVariantMap storedPerson();
    void save();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Store> m_store;
    ScriptedPrompt m_prompt;
    AppContext m_ctx;
    // Declared last, so it is destroyed first even without `cleanup`, while the store and the
    // prompt still exist.
    std::unique_ptr<CategoryForm> m_form;
};

void TestLayouts6to11::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = makeTestStore(m_dir->path());
    // A failed check inside `init` keeps the test function from running for this row.
    QVERIFY(m_store);
    m_ctx = makeTestContext(m_dir->path(), m_store.get(), &m_prompt);
    m_ctx.Session = {QStringLiteral("lr01"), QStringLiteral("王五"), QStringLiteral("录入员")};
    m_prompt.clear();

    // One entry per type of the delivered dictionary: a layout naming a type not there gets an empty list.
    QFile dictionary(QDir(qEnvironmentVariable("XXCJ_SOURCE_DIR")).filePath(QStringLiteral("data/dictionary.txt")));
    // The path starts at the directory in `XXCJ_SOURCE_DIR`. With the variable unset it is taken
    // relative to the working directory.
    QVERIFY(dictionary.open(QIODevice::ReadOnly | QIODevice::Text));
    int types = 0;
    for (const QString &line : QString::fromUtf8(dictionary.readAll()).split(QLatin1Char('\n'))) {
        // Trimming also removes a carriage return, which would otherwise hide the closing bracket.
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
            continue;
        // Takes the text between the brackets: [民族] has 4 characters, so `mid(1, 2)` gives 民族. The
        // entries below such a heading are skipped, because one seeded name per type is enough.
        const QString type = trimmed.mid(1, trimmed.size() - 2);
        // The ID is 1 in each row, so entries are told apart by their type.
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into jcxx (ID, NAME, Type) values (1, ?, ?)"),
                                 {seededName(type), type}));
        ++types;
    }
    // A file that was read but not understood stops here, instead of showing up later as a
    // mismatch in one list after another.
    QVERIFY(types > 30);
}

// The order matters: the form works on the store, and the store's file lies in the directory,
// which `QTemporaryDir` removes when it is destroyed.
void TestLayouts6to11::cleanup()
{
    m_form.reset();
    m_store.reset();
    m_dir.reset();
}

CategoryForm *TestLayouts6to11::makeForm(int code)
{
    QWidget *widget = createCategoryForm(m_ctx, code);
    m_form.reset(qobject_cast<CategoryForm *>(widget));
    // The cast gives null for a widget of another class as well as for no widget. `m_form` doesn't
    // own such a widget, so it is deleted here; deleting null does nothing.
    if (!m_form) {
        delete widget;
        return nullptr;
    }
    m_form->show();
    return m_form.get();
}

// An empty map stands for a failed query, no row, or more than one row, so a save that adds a
// second person is noticed as well. NULL and empty text must stay distinct in the values, because
// callers test for both.
QVariantMap TestLayouts6to11::storedPerson()
{
    QVariantMap person;
    const auto rows = m_store->query(QStringLiteral("select * from t_jbqk"));
    if (!rows || rows->rows.size() != 1)
        return person;
    for (int i = 0; i < rows->columns.size(); ++i)
        person.insert(rows->columns.at(i), rows->rows.first().at(i));
    return person;
}

void TestLayouts6to11::save()
{
    // Cleared before the click, so the prompts a caller compares afterwards belong to this save
    // alone.
    m_prompt.clear();
    child<QToolButton>(QStringLiteral("BtnSave"))->click();
}

void TestLayouts6to11::categories_data()
{
    QTest::addColumn<int>("code");
    // The row name is the code itself, so one category can be run alone, for example as
    // `categories:7`.
    for (int code = 6; code <= 11; ++code)
        QTest::addRow("%d", code) << code;
}

// The stages build on one another: `values` is filled while typing, checked against the stored
// row, and used again after loading. A step added in between must leave the form and the row
// matching `values`.
void TestLayouts6to11::categories()
{
    QFETCH(int, code);
    const Case expected = caseFor(code);
    const CategoryDef &def = *findCategory(code);
    CategoryForm *form = makeForm(code);
    QVERIFY(form);
    // The extra tab is the main page at index 0, which has no entry in `pages`.
    QCOMPARE(form->pageControl()->count(), int(expected.pages.size()) + 1);

    // The common boxes.
    auto *idCard = child<QLineEdit>(QStringLiteral("Edit_IDCARD"));
    QVERIFY(idCard);
    // 23 digits are typed and 20 must remain. The real number is set later, just before the save.
    typeInto(idCard, QString(23, QLatin1Char('1')));
    QCOMPARE(int(idCard->text().size()), 20);
    QCOMPARE(child<QLineEdit>(QStringLiteral("Edit_ZPWJ"))->maxLength(), code == 11 ? 100 : 200);
    auto *birth = child<QDateEdit>(QStringLiteral("DT_CSRQ"));
    QVERIFY(birth);
    // What a new form shows before a date is chosen. The test sets another date before saving, so
    // this one isn't stored.
    QCOMPARE(birth->date(), QDate(1899, 12, 30));

    // Every control: its limit and its choices; what is typed or chosen is what must be stored.
    QVariantMap values;
    int dates = 0;
    for (int i = 0; i < expected.controls.size(); ++i) {
        const Control &c = expected.controls.at(i);
        const QByteArray what = c.name.toUtf8();
        // For `Edit_XM`, index 0 with limit 20, this is 23 times a, and `cut` is 20 times a. The
        // letters are ASCII, so the length is the same in characters and in GBK bytes.
        const QString overflow = QString(c.max + 3, letter(i).at(0));
        const QString cut = QString(c.max, letter(i).at(0));
        switch (c.kind) {
        case Kind::Text: {
            auto *box = child<QLineEdit>(c.name);
            // An editable combo box has a line edit inside it. The parent check makes sure the box
            // found is a field of its own and not such an inner editor.
            QVERIFY2(box && !qobject_cast<QComboBox *>(box->parentWidget()), what);
            typeInto(box, overflow);
            QCOMPARE(box->text(), cut);
            values.insert(c.column, cut);
            break;
        }
        case Kind::Choice: {
            auto *box = child<QComboBox>(c.name);
            QVERIFY2(box && box->isEditable(), what);
            QStringList items;
            for (int k = 0; k < box->count(); ++k)
                items << box->itemText(k);
            // The whole list is compared, so an extra, missing or misplaced item fails.
            QCOMPARE(items, c.dictionary.isEmpty() ? c.items : QStringList{seededName(c.dictionary)});
            typeInto(box->lineEdit(), overflow);
            QCOMPARE(box->currentText(), cut);
            values.insert(c.column, cut);
            break;
        }
        case Kind::FixedList: {
            auto *box = child<QComboBox>(c.name);
            QVERIFY2(box && !box->isEditable(), what);
            QCOMPARE(box->count(), c.items.size());
            for (int k = 0; k < c.items.size(); ++k)
                QCOMPARE(box->itemText(k), c.items.at(k));
            // The list has items, yet none may be preselected: a person for whom nothing is chosen
            // must not be stored with an answer.
            QVERIFY(box->currentText().isEmpty());
            // Alternates between the two items, so neighbouring lists differ. The three lists of
            // category 11 have indexes 34, 35 and 36 and get 是, 否 and 是.
            box->setCurrentIndex(i % 2);
            values.insert(c.column, c.items.at(i % 2));
            break;
        }
        case Kind::Pair: {
            auto *province = child<QComboBox>(c.name + QLatin1Char('1'));
            auto *city = child<QComboBox>(c.name + QLatin1Char('2'));
            QVERIFY2(province && city, what);
            QCOMPARE(province->count(), 34);
            typeInto(province->lineEdit(), overflow);
            // Digits for the city and letters for the province, so swapped halves can't pass. `JG`
            // of category 6 has index 3: 38 times 3 is typed and 35 remain.
            typeInto(city->lineEdit(), QString(c.max2 + 3, QLatin1Char(char('0' + i % 10))));
            QCOMPARE(province->currentText(), cut);
            QCOMPARE(int(city->currentText().size()), c.max2);
            // Neither part contains a space, so the joined text has one clear point to be split at
            // when it is loaded.
            values.insert(c.column, cut + QLatin1Char(' ') + city->currentText());
            break;
        }
        case Kind::Date: {
            auto *box = child<QLineEdit>(c.name);
            QVERIFY2(box && child<QWidget>(c.second), what);
            // Each date differs, so swapped date columns are noticed. The first is 2001-02-07, 37
            // days after New Year, the second 2001-03-16, and so on in steps of 37 days.
            const QString typed = QDate(2001, 1, 1).addDays(37 * ++dates).toString(QStringLiteral("yyyy-MM-dd"));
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
            QCOMPARE(list->itemText(0), seededName(c.dictionary));
            // The free text only tests the limit: 43 letters are typed and 40 stay. The pick below
            // must then replace them.
            typeInto(box, QString(c.max2 + 3, QLatin1Char('p')));
            QCOMPARE(int(box->text().size()), c.max2);
            list->setCurrentIndex(0);
            // `setCurrentIndex` doesn't emit `activated`, which Qt keeps for a choice made by the
            // user, so the signal is sent by hand.
            emit list->activated(0);
            QCOMPARE(box->text(), seededName(c.dictionary));
            values.insert(c.column, seededName(c.dictionary));
            break;
        }
        }
    }
    // A date control without a listed message, or a message without a control, shows here as a
    // difference in number.
    QCOMPARE(dates, int(expected.dateChecks.size()));

    // Captions: each control's own, or none where it stands beside the previous one.
    QHash<QWidget *, QString> captions;
    QStringList texts;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        texts << label->text();
        // The buddy link ties a caption to its widget. A label without one is kept in `texts`
        // alone, where the headings are looked for.
        if (label->buddy())
            captions.insert(label->buddy(), label->text());
    }
    // The birth date is checked apart from the control list, so its caption is added by hand.
    QStringList captioned = {QStringLiteral("DT_CSRQ")};
    for (const Control &c : expected.controls)
        captioned << (c.kind == Kind::Pair ? c.name + QLatin1Char('1') : c.kind == Kind::Date ? c.second : c.name);
    for (const QString &name : captioned) {
        QWidget *widget = child<QWidget>(name);
        // The category's own caption comes first, then the common one. With neither, the expected
        // text is empty, which is also what `captions` gives for a widget without a label.
        const QString label = expected.labels.value(name, commonLabels().value(name));
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(captions.value(widget), label);
    }
    for (const QString &heading : expected.headings)
        QVERIFY2(texts.contains(heading), qPrintable(heading));

    // The pages: visible titles in order, hidden columns, pick lists, memo limits.
    for (int page = 1; page <= expected.pages.size(); ++page) {
        const Page &p = expected.pages.at(page - 1);
        const QByteArray what = p.widget.toUtf8();
        // Memo pages have no columns, so the byte limit is all there is to compare.
        if (p.memoMax > 0) {
            auto *memo = child<GbkMemo>(p.widget);
            QVERIFY2(memo, what);
            QCOMPARE(memo->maxBytes(), p.memoMax);
            continue;
        }
        SubRecordGrid *grid = form->grid(page);
        // The grid is fetched by tab index and then checked by name, so two pages in the wrong
        // order fail even if both exist.
        QVERIFY2(grid && grid->view()->objectName() == p.widget, what);
        SubRecordModel *model = grid->model();
        QStringList titles;
        for (int column = 0; column < model->columnCount(); ++column)
            if (!grid->view()->isColumnHidden(column))
                titles << model->headerData(column, Qt::Horizontal).toString();
        // All visible columns are compared at once, so one that should be hidden but isn't fails
        // here too.
        QCOMPARE(titles, p.titles);
        for (const QString &hidden : p.hidden) {
            const int column = model->columnIndex(hidden);
            // The index is tested first, so a name the model doesn't know is reported as a failure
            // and isn't passed on to the view.
            QVERIFY2(column >= 0 && grid->view()->isColumnHidden(column), qPrintable(hidden));
        }
        // Hidden columns are included. `picks` starts empty for each column, so a list on a column
        // that isn't meant to have one is noticed.
        for (int column = 0; column < model->columnCount(); ++column) {
            QStringList picks;
            for (const auto &[field, items] : p.fixedPicks)
                if (model->columns().at(column).name == field)
                    picks = items;
            for (const auto &[field, type] : p.dictionaryPicks)
                if (model->columns().at(column).name == field)
                    picks = {seededName(type)};
            QCOMPARE(model->columns().at(column).pickList, picks);
        }
    }

    // Save: the write list is stored as the category writes it.
    const QString number = validIdentityNumber(QStringLiteral("11010519491231002"));
    idCard->setText(number);
    // The number contains the birth date 1949-12-31. Setting a different date after it shows that
    // `CSRQ` is stored from the date box.
    birth->setDate(QDate(1970, 5, 6));
    values.insert(QStringLiteral("CSRQ"), QStringLiteral("1970-05-06"));
    values.insert(QStringLiteral("IDCARD"), number);
    // Nothing was entered in `Edit_ZPWJ`, so its column is expected to be blank. Listing it also
    // keeps it out of `unbound`.
    values.insert(QStringLiteral("ZPWJ"), QString());
    save();
    // The whole list of prompts is compared, so a second message beside the success text fails as
    // well.
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("信息保存成功！")});
    QVariantMap person = storedPerson();
    QVERIFY(!person.isEmpty());
    QCOMPARE(person.value(QStringLiteral("RCLX")).toInt(), code);
    const TableDef *table = schemaTable(QStringLiteral("t_jbqk"));
    QStringList unbound;
    for (const ColumnDef &column : table->columns) {
        const QVariant stored = person.value(column.name);
        const QByteArray what = column.name.toUtf8();
        // These have no control: the code is compared just above, `RYID` serves as a key in the
        // later queries, and `ZT` is checked after the second save.
        if (column.name == QLatin1String("RYID") || column.name == QLatin1String("RCLX") ||
            column.name == QLatin1String("ZT"))
            continue;
        // A column outside the write list must stay NULL. One in the list holds what was entered
        // or, without a control, NULL for a date and non-NULL empty text for the rest.
        if (!def.writeList.contains(column.name)) {
            QVERIFY2(stored.isNull(), what);
        } else if (values.contains(column.name)) {
            QCOMPARE(stored.toString(), values.value(column.name).toString());
        } else {
            unbound << column.name;
            if (column.kind == ColumnKind::Date)
                QVERIFY2(stored.isNull(), what);
            else
                QVERIFY2(!stored.isNull() && stored.toString().isEmpty(), what);
        }
    }
    if (expected.unbound) {
        // One list follows the schema and the other the hand-written order, so both are sorted
        // first.
        unbound.sort();
        QStringList listed = *expected.unbound;
        listed.sort();
        QCOMPARE(unbound, listed);
    }

    // Sub-records after the first save: a grid row and every memo page.
    const qlonglong ryid = form->PersonId().toLongLong();
    SubRecordModel *first = form->grid(1)->model();
    QVERIFY(form->grid(1)->appendRow());
    int textColumn = -1;
    // Finds the first visible text column after the key columns; the loop ends as soon as one is
    // found. Layouts differ in where it stands, so it can't be a fixed index.
    for (int column = SubRecordModel::KeyColumnCount; column < first->columnCount() && textColumn < 0; ++column)
        if (first->columns().at(column).kind == ColumnKind::Text && !form->grid(1)->view()->isColumnHidden(column))
            textColumn = column;
    QVERIFY(textColumn >= 0);
    // Row 0 is the row just appended, since a new person has no others. The database is checked
    // for it only after the next save.
    QCOMPARE(first->enterText(0, textColumn, QStringLiteral("某院")), SubRecordModel::Entry::Stored);
    for (int page = 1; page <= expected.pages.size(); ++page) {
        if (expected.pages.at(page - 1).memoMax == 0)
            continue;
        form->pageControl()->setCurrentIndex(page);
        auto *memo = child<GbkMemo>(expected.pages.at(page - 1).widget);
        // The page number is part of the text, so contents stored under the wrong memo's table are
        // noticed.
        QTest::keyClicks(memo, QStringLiteral("memo%1").arg(page));
    }
    // A category that keeps ZT on its updates must not clear an export mark.
    QVERIFY(m_store->ExecSql(QStringLiteral("update t_jbqk set ZT = 1")));
    save();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("信息保存成功！")});
    person = storedPerson();
    // The mark was set to 1 directly in the database. A category that writes `ZT` puts it back to
    // 0 on this save, the others leave it at 1; the next line pins the first group to codes 8 to
    // 10.
    QCOMPARE(person.value(QStringLiteral("ZT")).toInt(), def.writeList.contains(QStringLiteral("ZT")) ? 0 : 1);
    QCOMPARE(def.writeList.contains(QStringLiteral("ZT")), code >= 8 && code <= 10);
    QCOMPARE(person.value(QStringLiteral("RCLX")).toInt(), code);
    const QVariantList keys = {ryid, number, code};
    // Table and column names can't be bound as parameters, so they are put into the statement in
    // quotes, while the key values are bound in the order of `keys`.
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select \"%1\" from \"%2\" where RYID = ? and IDCARD = ? and RCLX = ?")
                                    .arg(first->columns().at(textColumn).name, first->table()),
                                keys),
             QStringLiteral("某院"));
    for (int page = 1; page <= expected.pages.size(); ++page) {
        if (expected.pages.at(page - 1).memoMax == 0)
            continue;
        // The tabs of the definition and the expected pages are in the same order, so one index
        // serves both.
        const QString memoTable = def.tabs.at(page - 1).table;
        QCOMPARE(
            m_store->SqlScalar(
                QStringLiteral("select CONTENT from \"%1\" where RYID = ? and IDCARD = ? and RCLX = ?").arg(memoTable),
                keys),
            QStringLiteral("memo%1").arg(page));
    }

    // Loads back: blank after "新增", every value again once the person is chosen.
    child<QToolButton>(QStringLiteral("BtnNew"))->click();
    QVERIFY(idCard->text().isEmpty());
    // The new record must also drop the previous person's sub-records, or they would seem to
    // belong to the next one.
    QCOMPARE(form->subRecords(1)->rowCount(), 0);
    form->showChosenPerson(number, QString::number(ryid));
    QCOMPARE(idCard->text(), number);
    QCOMPARE(birth->date(), QDate(1970, 5, 6));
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
            QCOMPARE(child<QComboBox>(c.name + QLatin1Char('1'))->currentText() + QLatin1Char(' ') +
                         child<QComboBox>(c.name + QLatin1Char('2'))->currentText(),
                     value);
            break;
        case Kind::Date:
        case Kind::Picker:
            // In both kinds the text box holds the value; it is the first name of a date control
            // but the second of a picker.
            QCOMPARE(child<QLineEdit>(c.kind == Kind::Date ? c.name : c.second)->text(), value);
            break;
        }
    }
    QCOMPARE(form->subRecords(1)->rowCount(), 1);
    // Filling the boxes while loading must not count as an edit by the user.
    QVERIFY(!form->IsModified());

    // Saved again unchanged, every column keeps its value; then any box counts as a change.
    const QVariantMap before = storedPerson();
    save();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("信息保存成功！")});
    // The entire row is compared, including the columns without a control and `ZT`, so a save with
    // no edits must not alter anything.
    QCOMPARE(storedPerson(), before);
    const Control &last = expected.controls.last();
    if (last.kind == Kind::Text) {
        // The box still holds its loaded text with the cursor at the end, so Backspace removes one
        // character and the content really changes.
        QTest::keyClick(child<QLineEdit>(last.name), Qt::Key_Backspace);
        QVERIFY(form->IsModified());
    }

    // Deleting the person clears every table of its tabs.
    form->pageControl()->setCurrentIndex(0);
    child<QToolButton>(QStringLiteral("BtnDel"))->click();
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from t_jbqk")), QStringLiteral("0"));
    // Covers grid and memo tables alike, so rows left behind without their person are noticed.
    for (const CategoryTab &tab : def.tabs)
        QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from \"%1\"").arg(tab.table)), QStringLiteral("0"));
}

void TestLayouts6to11::dateCheckOrder_data()
{
    categories_data();
}

// With n dates listed there are n refused saves and one that succeeds; category 6 has seven dates
// and so saves eight times.
void TestLayouts6to11::dateCheckOrder()
{
    QFETCH(int, code);
    const Case expected = caseFor(code);
    QVERIFY(makeForm(code));
    // A number and a name are filled in first, so that the dates are what the save objects to.
    child<QLineEdit>(QStringLiteral("Edit_IDCARD"))->setText(validIdentityNumber(QStringLiteral("32010219800506123")));
    child<QLineEdit>(QStringLiteral("Edit_XM"))->setText(QStringLiteral("张三"));
    QHash<QString, QLineEdit *> boxes;
    for (const Control &c : expected.controls) {
        if (c.kind != Kind::Date)
            continue;
        boxes.insert(c.column, child<QLineEdit>(c.name));
        // Right in shape, but there is no month 13. All the date boxes are bad at once, so the
        // message shown depends on the order of the checks.
        QTest::keyClicks(boxes.value(c.column), QStringLiteral("2001-13-01"));
    }
    // Every bad date is reported in turn, each only once the ones before it are mended.
    for (const auto &[column, message] : expected.dateChecks) {
        save();
        // Save must stop at the first bad date: one prompt, and below, no row stored.
        QCOMPARE(m_prompt.shown.size(), 1);
        QCOMPARE(m_prompt.shown.first().kind, QStringLiteral("hint"));
        QCOMPARE(m_prompt.shown.first().text, message);
        QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from t_jbqk")), QStringLiteral("0"));
        // A column in the expected list without a date control would give a null box here, so it
        // is reported by name before the box is used.
        QVERIFY2(boxes.value(column), qPrintable(column));
        // Emptying the box is enough to mend it, because a blank date is accepted and stored as
        // NULL.
        boxes.value(column)->clear();
    }
    save();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("信息保存成功！")});
    const QVariantMap person = storedPerson();
    for (const auto &[column, message] : expected.dateChecks)
        QVERIFY(person.value(column).isNull());
    // A list left without a choice stores empty text.
    for (const Control &c : expected.controls)
        if (c.kind == Kind::FixedList)
            QVERIFY(!person.value(c.column).isNull() && person.value(c.column).toString().isEmpty());
}

// Supplies `main` with the application object that widgets need. The `.moc` include after it is
// required because the `Q_OBJECT` class is defined in this source and not in a header.
QTEST_MAIN(TestLayouts6to11)
#include "tst_layouts_6to11.moc"
