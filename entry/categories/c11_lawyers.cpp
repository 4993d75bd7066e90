/*
 * Describes category 11 with a form of its own instead of the one shared by categories 8 to 10.
 * lawyers() returns one nested value: the row with its menu texts and write list, then the layout
 * with basic fields, date checks and pages. Column names link these parts, so the same short name
 * appears in a field, in the write list and, for some dates, in the date checks. schoolingPage()
 * serves the two education pages, whose tables differ in two column names.
 */
#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"
#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Full-time and in-service schooling: the same columns, but the start date and the combined
// school column are named differently in the two tables.
PageDef schoolingPage(const QString &caption, const QString &table, const QString &startField,
                      const QString &schoolField)
{
    // t_qrzjy passes QZRQ and YXXZY, t_zzjy passes QSRQ and YXXJZY; the other eight columns are
    // common to both. The combined school column, XB and ZYLB are hidden but still belong to the
    // grid, so a change to the column set affects both education pages.
    return grid(caption, table,
                {startDateColumn(startField), endDateColumn(), gridColumn(u"XY"_s, u"院校"_s),
                 gridColumn(u"ZY"_s, u"专业"_s), gridColumn(u"XL"_s, u"学历"_s), gridColumn(u"XW"_s, u"学位"_s),
                 gridColumn(u"BIYE"_s, u"毕（结、肄）业"_s).pick(graduationItems()),
                 gridColumn(schoolField, u"院校系及专业"_s).hide(), gridColumn(u"XB"_s, u"系别"_s).hide(),
                 gridColumn(u"ZYLB"_s, u"专业类别"_s).hide()});
}

} // namespace

// Category 11: 律师人才. Its updates keep RCLX and it writes no ZT.
CategoryDescription lawyers()
{
    // One list serves the three closing questions on foreign study, practice and qualification, so
    // they offer the same two answers in the same order.
    const QStringList yesNo = {u"是"_s, u"否"_s};
    // Both postcode fields show this caption; the column tells them apart, QYYZBM for the work
    // address and JTYZBM for the home address.
    const QString postcode = u"邮政编码"_s;
    // The write list is one string of column names separated by spaces. Its adjacent literals are
    // joined as they stand, so the space that ends a line matters: without the one after ZCLY the
    // list would hold ZCLYCJGZRQ. It also carries RYID, IDCARD, ZPWJ and RCLX, which none of the
    // text, list or date fields below name. A date column such as LXGGRQ appears three times, in
    // its field, in the write list and in dateChecks, and must be spelled alike in each.
    // dateChecks leaves out the birth date. The pages name their own tables and stay out of the
    // write list.
    return {
        .row = {.code = 11,
                .key = u"lsrc"_s,
                .menuAction = u"ManageInfo_lsrc"_s,
                .menuCaption = u"11.律师人才"_s,
                .menuHint = u"律师人才信息表"_s,
                .formCaption = u"律师人才"_s,
                .permissionColumn = u"_11_律师人才"_s,
                .writeList = columnList(
                    u"RYID IDCARD XM ZYM XB ZPWJ CSRQ JG MZ HJSZZ HYZK ZZMM CJDPRQ XL ZGXW ZY ZWYZ BYXX ZCLY "
                    u"CJGZRQ LSZGZH QDZGFS QDZGSJ LSZYZH ZYZLB GZDW ZW QYZZ QYYZBM JTZZ JTYZBM BGDH ZZDH SJHM "
                    u"EMAIL GHTQQK HWLXGGRYSZGJ LXGGRQ ZGWHGATQDZYXLD JYWGLSSHDBCZYJLD QDGWLSZGD RCLX"_s)},
        .layout =
            {
                .photoMaxLength = 100,
                .basicFields = fieldRuns({
                    {nameField(),
                     formerNameField(),
                     birthDateField(u"出生日期"_s),
                     sexField(),
                     nativePlaceField(),
                     nationField(),
                     householdField(),
                     maritalStatusField(),
                     politicalStatusField(20),
                     partyDateField(),
                     dictionary(u"最高学历"_s, u"XL"_s, 20, u"文化程度"_s),
                     named(dictionary(u"最高学位"_s, u"ZGXW"_s, 20, u"最高学位"_s), u"ComboBox_XW"_s),
                     text(u"专业"_s, u"ZY"_s, 100),
                     text(u"掌握语种及程度"_s, u"ZWYZ"_s, 80),
                     text(u"最后毕业学校"_s, u"BYXX"_s, 80),
                     named(text(u"专长领域"_s, u"ZCLY"_s, 100), u"RzEdit_ZCLY"_s),
                     workStartField(u"参加工作日期格式不正确！"_s),
                     named(text(u"律师资格证号"_s, u"LSZGZH"_s, 100), u"RzEdit_LSZGZH"_s),
                     named(text(u"取得资格方式"_s, u"QDZGFS"_s, 100), u"RzEdit_QDZGFS"_s),
                     date(u"取得资格时间"_s, u"QDZGSJ"_s, u"取得资格时间格式不正确！"_s),
                     named(text(u"律师执业证号"_s, u"LSZYZH"_s, 100), u"RzEdit_LSZYZH"_s),
                     text(u"执业证类别"_s, u"ZYZLB"_s, 100),
                     text(u"工作单位"_s, u"GZDW"_s, 100),
                     text(u"职务"_s, u"ZW"_s, 40),
                     text(u"所在单位地址"_s, u"QYZZ"_s, 100),
                     text(postcode, u"QYYZBM"_s, 6),
                     text(u"家庭住址"_s, u"JTZZ"_s, 100),
                     text(postcode, u"JTYZBM"_s, 6)},
                    phoneFields(),
                    {overseasTiesField(20), text(u"海外留学、归国人员所在国家"_s, u"HWLXGGRYSZGJ"_s, 40),
                     // A full date, whatever the caption says.
                     withTextBox(date(u"归国年份"_s, u"LXGGRQ"_s, u"归国时间格式不正确！"_s), u"Edit_TopGGRQ"_s),
                     fixedList(u"在国外或港、澳、台取得专业学历的"_s, u"ZGWHGATQDZYXLD"_s, yesNo),
                     fixedList(u"具有在外国律师所或驻华代表处执业经历的"_s, u"JYWGLSSHDBCZYJLD"_s, yesNo),
                     fixedList(u"取得国外律师资格的"_s, u"QDGWLSZGD"_s, yesNo)},
                }),
                .dateChecks = {u"CJDPRQ"_s, u"CJGZRQ"_s, u"QDZGSJ"_s, u"LXGGRQ"_s},
                .pages =
                    {
                        schoolingPage(u"B.全日制教育"_s, u"t_qrzjy"_s, u"QZRQ"_s, u"YXXZY"_s),
                        schoolingPage(u"C.在职教育"_s, u"t_zzjy"_s, u"QSRQ"_s, u"YXXJZY"_s),
                        grid(u"D.近五年培训进修情况"_s, u"t_lspxjxqk"_s,
                             {gridColumn(u"CJPXNF"_s, u"参加培训年份"_s), gridColumn(u"PXSJ"_s, u"培训时间"_s),
                              gridColumn(u"PXCC"_s, u"培训层次"_s), gridColumn(u"PXJXBMC"_s, u"培训（进修）班名称"_s),
                              gridColumn(u"PXJXNR"_s, u"主要培训（进修）内容"_s),
                              gridColumn(u"PXJXLX"_s, u"培训类型"_s), gridColumn(u"PXQD"_s, u"培训渠道"_s)}),
                        workHistoryPage(u"E.工作简历"_s, {u"ZW"_s}),
                        grid(u"F.参加党代会、人大、政协以及在民主党派组织任职情况"_s, u"t_zzrzqk"_s,
                             {gridColumn(u"Name"_s, u"名称"_s), gridColumn(u"JB"_s, u"届别"_s),
                              gridColumn(u"ZW"_s, u"职务"_s), startDateColumn(u"QSRQ"_s), endDateColumn(),
                              gridColumn(u"BZ"_s, u"备注"_s)}),
                        withColumn(societiesPage(u"G.参加学术组织和社会团体情况"_s), gridColumn(u"BZ"_s, u"备注"_s)),
                        grid(u"H.职业资格"_s, u"t_zyzg"_s,
                             {gridColumn(u"ZYZG"_s, u"职业资格"_s), gridColumn(u"HDSJ"_s, u"获得时间"_s)}),
                        withoutPickLists(honoursPage(u"I.获得奖励或荣誉称号情况"_s, u"荣誉称号（奖励或荣誉名称）"_s,
                                                     u"获奖日期（表彰日期）"_s)),
                        professionalPostsPage(u"J.专业技术职务任职情况"_s),
                        grid(u"K.主要论著论文"_s, u"t_lzlw"_s,
                             {gridColumn(u"RZMC"_s, u"论著（论文）名称"_s),
                              gridColumn(u"CBSHKWMC"_s, u"出版社或刊物名称"_s),
                              gridColumn(u"CBSJ"_s, u"出版（发表）时间"_s), gridColumn(u"HDJX"_s, u"获得奖项"_s),
                              gridColumn(u"SMXS"_s, u"署名顺序"_s).hide()}),
                        familyPage(u"L.家庭成员情况"_s),
                        memo(u"M.主要业绩简述"_s, u"t_yjjs"_s, 1000),
                        memo(u"N.报送意见"_s, u"t_bsyjb"_s, 400),
                    },
            },
    };
}
