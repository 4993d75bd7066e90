/*
 * Describes the form for lawyers, which shares the fewest ready blocks with the other categories:
 * the personal, address and qualification fields are listed singly, and just the phone numbers
 * come as a block. The pages mix shared definitions with grids written out for tables whose
 * columns or visibility differ here. Two schooling tables are served by one local lambda. The
 * layout is assembled on the first call, and the same object is returned each time after that.
 */
#include "entry/CategoryLayout.h"

#include "entry/layouts/CommonFields.h"
#include "entry/layouts/CommonPages.h"
#include "entry/layouts/Layouts.h"

// Category 11: 律师人才.
const CategoryLayout &lsrcLayout()
{
    // Helper values such as the yes/no items are local to the lambda, so they exist only while the
    // layout is being built.
    static const CategoryLayout layout = [] {
        // Shared by the three closing questions on overseas study, practice and qualification, so
        // that they offer the same two answers in the same order.
        const QStringList yesNo = {QStringLiteral("是"), QStringLiteral("否")};
        // Two fields carry this caption, one for the workplace and one for the home. They are told
        // apart by their columns, QYYZBM and JTYZBM, each with a length of 6.
        const QString postcode = QStringLiteral("邮政编码");

        CategoryLayout l;
        l.code = 11;
        l.photoMaxLength = 100;
        // Control and column names do not always agree: 最高学位 has the control ComboBox_XW but is
        // stored in ZGXW, while 最高学历 uses ComboBox_XL and XL. Both take their entries from
        // dictionaries, 最高学位 and 文化程度. Address and postcode are separate fields here, each address
        // directly before its postcode, where other categories call contactFields with one
        // combined caption. The last three fields take their answers from a fixed list, not from a
        // dictionary.
        l.basicFields = fieldRuns({
            {nameField(),
             formerNameField(),
             birthDateField(QStringLiteral("出生日期")),
             sexField(),
             nativePlaceField(),
             nationField(),
             householdField(),
             maritalStatusField(),
             politicalStatusField(20),
             partyDateField(),
             dictionaryField(QStringLiteral("最高学历"), QStringLiteral("ComboBox_XL"), QStringLiteral("XL"), 20,
                             QStringLiteral("文化程度")),
             dictionaryField(QStringLiteral("最高学位"), QStringLiteral("ComboBox_XW"), QStringLiteral("ZGXW"), 20,
                             QStringLiteral("最高学位")),
             textField(QStringLiteral("专业"), QStringLiteral("Edit_ZY"), QStringLiteral("ZY"), 100),
             textField(QStringLiteral("掌握语种及程度"), QStringLiteral("Edit_ZWYZ"), QStringLiteral("ZWYZ"), 80),
             textField(QStringLiteral("最后毕业学校"), QStringLiteral("Edit_BYXX"), QStringLiteral("BYXX"), 80),
             textField(QStringLiteral("专长领域"), QStringLiteral("RzEdit_ZCLY"), QStringLiteral("ZCLY"), 100),
             workStartField(QStringLiteral("参加工作日期格式不正确！")),
             textField(QStringLiteral("律师资格证号"), QStringLiteral("RzEdit_LSZGZH"), QStringLiteral("LSZGZH"), 100),
             textField(QStringLiteral("取得资格方式"), QStringLiteral("RzEdit_QDZGFS"), QStringLiteral("QDZGFS"), 100),
             dateField(QStringLiteral("取得资格时间"), QStringLiteral("DT_QDZGSJ"), QStringLiteral("Edit_TopQDZGSJ"),
                       QStringLiteral("QDZGSJ"), QStringLiteral("取得资格时间格式不正确！")),
             textField(QStringLiteral("律师执业证号"), QStringLiteral("RzEdit_LSZYZH"), QStringLiteral("LSZYZH"), 100),
             textField(QStringLiteral("执业证类别"), QStringLiteral("Edit_ZYZLB"), QStringLiteral("ZYZLB"), 100),
             textField(QStringLiteral("工作单位"), QStringLiteral("Edit_GZDW"), QStringLiteral("GZDW"), 100),
             textField(QStringLiteral("职务"), QStringLiteral("Edit_ZW"), QStringLiteral("ZW"), 40),
             textField(QStringLiteral("所在单位地址"), QStringLiteral("Edit_QYZZ"), QStringLiteral("QYZZ"), 100),
             textField(postcode, QStringLiteral("Edit_QYYZBM"), QStringLiteral("QYYZBM"), 6),
             textField(QStringLiteral("家庭住址"), QStringLiteral("Edit_JTZZ"), QStringLiteral("JTZZ"), 100),
             textField(postcode, QStringLiteral("Edit_JTYZBM"), QStringLiteral("JTYZBM"), 6)},
            phoneFields(),
            {overseasTiesField(20),
             textField(QStringLiteral("海外留学、归国人员所在国家"), QStringLiteral("Edit_HWLXGGRYSZGJ"),
                       QStringLiteral("HWLXGGRYSZGJ"), 40),
             // A full date, whatever the caption says.
             dateField(QStringLiteral("归国年份"), QStringLiteral("DT_LXGGRQ"), QStringLiteral("Edit_TopGGRQ"),
                       QStringLiteral("LXGGRQ"), QStringLiteral("归国时间格式不正确！")),
             fixedListField(QStringLiteral("在国外或港、澳、台取得专业学历的"),
                            QStringLiteral("ComboBox_ZGWHGATQDZYXLD"), QStringLiteral("ZGWHGATQDZYXLD"), yesNo),
             fixedListField(QStringLiteral("具有在外国律师所或驻华代表处执业经历的"),
                            QStringLiteral("ComboBox_JYWGLSSHDBCZYJLD"), QStringLiteral("JYWGLSSHDBCZYJLD"), yesNo),
             fixedListField(QStringLiteral("取得国外律师资格的"), QStringLiteral("ComboBox_QDGWLSZGD"),
                            QStringLiteral("QDGWLSZGD"), yesNo)},
        });
        // QDZGSJ and LXGGRQ are the columns of the two dateField calls above; CJDPRQ and CJGZRQ
        // belong to the shared party and work start fields. A date field added to the form needs
        // its column here if it is to be checked with the others.
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("CJGZRQ"), QStringLiteral("QDZGSJ"),
                        QStringLiteral("LXGGRQ")};

        // Full-time and in-service schooling: the same columns, but the start date and the
        // combined school column are named differently in the two tables.
        auto schooling = [](const QString &table, const QString &grid, const QString &startField,
                            const QString &schoolField) {
            // The school XY and the major ZY are visible as separate columns, and the combined
            // column named by schoolField is hidden, the reverse of category 4. Degree and
            // education are typed freely; only BIYE offers items, the fixed ones from
            // graduationItems(). The hidden columns stay part of the page definition, which is why
            // schoolField must still fit the table.
            return gridPage(
                table, grid,
                {startDateColumn(startField), endDateColumn(), gridColumn(QStringLiteral("XY"), QStringLiteral("院校")),
                 gridColumn(QStringLiteral("ZY"), QStringLiteral("专业")),
                 gridColumn(QStringLiteral("XL"), QStringLiteral("学历")),
                 gridColumn(QStringLiteral("XW"), QStringLiteral("学位")),
                 gridColumn(QStringLiteral("BIYE"), QStringLiteral("毕（结、肄）业")).pick(graduationItems()),
                 gridColumn(schoolField, QStringLiteral("院校系及专业")).hide(),
                 gridColumn(QStringLiteral("XB"), QStringLiteral("系别")).hide(),
                 gridColumn(QStringLiteral("ZYLB"), QStringLiteral("专业类别")).hide()});
        };
        // The first two calls differ in table, grid, start column and school column: QZRQ with
        // YXXZY for t_qrzjy, QSRQ with YXXJZY for t_zzjy. The grid on t_zzrzqk is written out here
        // with its own columns instead of using organisationPostsPage, and societiesPage gains the
        // remarks column BZ through withColumn(). The publications grid on t_lzlw also differs
        // from publicationsPage: it shows the prize column HDJX and keeps the author order SMXS
        // hidden. Honours lose their pick lists, so their values are typed.
        l.pages = {
            schooling(QStringLiteral("t_qrzjy"), QStringLiteral("DBGridEhB"), QStringLiteral("QZRQ"),
                      QStringLiteral("YXXZY")),
            schooling(QStringLiteral("t_zzjy"), QStringLiteral("DBGridEhC"), QStringLiteral("QSRQ"),
                      QStringLiteral("YXXJZY")),
            gridPage(QStringLiteral("t_lspxjxqk"), QStringLiteral("DBGridEhD"),
                     {gridColumn(QStringLiteral("CJPXNF"), QStringLiteral("参加培训年份")),
                      gridColumn(QStringLiteral("PXSJ"), QStringLiteral("培训时间")),
                      gridColumn(QStringLiteral("PXCC"), QStringLiteral("培训层次")),
                      gridColumn(QStringLiteral("PXJXBMC"), QStringLiteral("培训（进修）班名称")),
                      gridColumn(QStringLiteral("PXJXNR"), QStringLiteral("主要培训（进修）内容")),
                      gridColumn(QStringLiteral("PXJXLX"), QStringLiteral("培训类型")),
                      gridColumn(QStringLiteral("PXQD"), QStringLiteral("培训渠道"))}),
            workHistoryPage(QStringLiteral("DBGridEhE"), {QStringLiteral("ZW")}),
            gridPage(QStringLiteral("t_zzrzqk"), QStringLiteral("DBGridEhF"),
                     {gridColumn(QStringLiteral("Name"), QStringLiteral("名称")),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("届别")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("职务")), startDateColumn(QStringLiteral("QSRQ")),
                      endDateColumn(), gridColumn(QStringLiteral("BZ"), QStringLiteral("备注"))}),
            withColumn(societiesPage(QStringLiteral("DBGridEhG")),
                       gridColumn(QStringLiteral("BZ"), QStringLiteral("备注"))),
            gridPage(QStringLiteral("t_zyzg"), QStringLiteral("DBGridEhH"),
                     {gridColumn(QStringLiteral("ZYZG"), QStringLiteral("职业资格")),
                      gridColumn(QStringLiteral("HDSJ"), QStringLiteral("获得时间"))}),
            withoutPickLists(honoursPage(QStringLiteral("DBGridEhI"), QStringLiteral("荣誉称号（奖励或荣誉名称）"),
                                         QStringLiteral("获奖日期（表彰日期）"))),
            professionalPostsPage(QStringLiteral("DBGridEhJ")),
            gridPage(QStringLiteral("t_lzlw"), QStringLiteral("DBGridEhK"),
                     {gridColumn(QStringLiteral("RZMC"), QStringLiteral("论著（论文）名称")),
                      gridColumn(QStringLiteral("CBSHKWMC"), QStringLiteral("出版社或刊物名称")),
                      gridColumn(QStringLiteral("CBSJ"), QStringLiteral("出版（发表）时间")),
                      gridColumn(QStringLiteral("HDJX"), QStringLiteral("获得奖项")),
                      gridColumn(QStringLiteral("SMXS"), QStringLiteral("署名顺序")).hide()}),
            familyPage(QStringLiteral("DBGridEhL")),
        };
        // The memo pages are appended last because the assignment above sets the list afresh; 1000
        // limits the achievements text.
        l.pages += memoPages(1000);
        return l;
    }();
    // The reference points at the static object, so callers may keep its address, as
    // categoryLayouts() does.
    return layout;
}
