/*
 * Builds the field definitions that several category forms have in common. The small functions fix
 * caption, box name, column and length limit for one field, and the larger ones string such fields
 * into runs for one part of a form. Parameters stand for what differs between forms, such as a
 * limit, a message or a box name. fieldRuns() finally joins the runs into one flat list, so the
 * order of calls and list entries is the order of the fields. Nothing is shared between calls;
 * each returns new values.
 */
#include "entry/layouts/CommonFields.h"

// The key filter refuses digits, and formerNameField() applies the same filter and limit, so the
// two name boxes accept the same input.
FieldDef nameField()
{
    return textField(QStringLiteral("姓名"), QStringLiteral("Edit_XM"), QStringLiteral("XM"), 20)
        .withFilter(KeyFilter::NoDigits);
}

FieldDef formerNameField()
{
    return textField(QStringLiteral("曾用名"), QStringLiteral("Edit_ZYM"), QStringLiteral("ZYM"), 20)
        .withFilter(KeyFilter::NoDigits);
}

// The limit of 1 is enough because both choices are a single character; a longer choice would need
// a larger limit.
FieldDef sexField()
{
    return choiceField(QStringLiteral("性别"), QStringLiteral("ComboBox_XB"), QStringLiteral("XB"), 1,
                       {QStringLiteral("男"), QStringLiteral("女")});
}

// Passes the same pair of numbers, 10 and 35, as birthPlaceField(), whereas the 单位所在政区 fields pass
// 10 and 20.
FieldDef nativePlaceField()
{
    return provinceCityField(QStringLiteral("籍贯"), QStringLiteral("ComboBox_JG"), QStringLiteral("JG"), 10, 35);
}

FieldDef birthPlaceField()
{
    return provinceCityField(QStringLiteral("出生地"), QStringLiteral("ComboBox_CSD"), QStringLiteral("CSD"), 10, 35);
}

// In the dictionary fields the last argument names the dictionary that fills the list. It often
// equals the caption but is a separate value, so rewording a caption must leave it alone.
FieldDef nationField()
{
    return dictionaryField(QStringLiteral("民族"), QStringLiteral("ComboBox_MZ"), QStringLiteral("MZ"), 20,
                           QStringLiteral("民族"));
}

FieldDef maritalStatusField()
{
    return dictionaryField(QStringLiteral("婚姻状况"), QStringLiteral("ComboBox_HYZK"), QStringLiteral("HYZK"), 10,
                           QStringLiteral("婚姻状况"));
}

FieldDef healthField()
{
    return dictionaryField(QStringLiteral("健康状况"), QStringLiteral("ComboBox_JKZK"), QStringLiteral("JKZK"), 10,
                           QStringLiteral("健康状况"));
}

// Returns nine fields. Only the second and third depend on order: SexThenFormerName gives 姓名, 性别,
// 曾用名, and FormerNameThenSex gives 姓名, 曾用名, 性别. The remaining six follow in a fixed sequence.
QList<FieldDef> personalFields(NameOrder order)
{
    QList<FieldDef> fields = {nameField()};
    // The else branch takes every value other than FormerNameThenSex, so a new NameOrder value
    // would be laid out as SexThenFormerName until it gets its own case.
    if (order == NameOrder::FormerNameThenSex)
        fields << formerNameField() << sexField();
    else
        fields << sexField() << formerNameField();
    fields << birthDateField(QStringLiteral("出生日期")) << nativePlaceField() << birthPlaceField() << nationField()
           << maritalStatusField() << healthField();
    return fields;
}

// Two boxes, a list and a text box, serve the one column ZZMM. listMaxLength applies to the list
// alone; the text box keeps its own limit of 40.
FieldDef politicalStatusField(int listMaxLength)
{
    return pickerWithTextField(QStringLiteral("政治面貌"), QStringLiteral("ComboBox_ZZMM"), listMaxLength,
                               QStringLiteral("Edit_ZZMM"), 40, QStringLiteral("ZZMM"), QStringLiteral("政治面貌"));
}

// A date field has two box names, DT_ for the date control and Edit_Top for the text, besides its
// column and the message for a malformed date.
FieldDef partyDateField()
{
    return dateField(QStringLiteral("参加党派日期"), QStringLiteral("DT_CJDPRQ"), QStringLiteral("Edit_TopCJDPRQ"),
                     QStringLiteral("CJDPRQ"), QStringLiteral("参加党派日期格式不正确！"));
}

FieldDef politicalNoteField()
{
    return dictionaryField(QStringLiteral("政治面貌注释"), QStringLiteral("ComboBox_ZZMMZS"), QStringLiteral("ZZMMZS"),
                           100, QStringLiteral("政治面貌注释"));
}

// Only the status list takes the caller's limit; the note keeps its own limit of 100.
QList<FieldDef> politicalFields(int listMaxLength)
{
    return {politicalStatusField(listMaxLength), partyDateField(), politicalNoteField()};
}

// The message is a parameter because forms word it differently: category 8 says 参加工作时间, category
// 11 says 参加工作日期. Caption, boxes and column stay the same.
FieldDef workStartField(const QString &message)
{
    return dateField(QStringLiteral("参加工作日期"), QStringLiteral("DT_CJGZRQ"), QStringLiteral("Edit_TopCJGZRQ"),
                     QStringLiteral("CJGZRQ"), message);
}

// Column WHCD reads the dictionary 文化程度, which the lawyers' form also uses for its column XL.
FieldDef educationField()
{
    return dictionaryField(QStringLiteral("文化程度"), QStringLiteral("ComboBox_WHCD"), QStringLiteral("WHCD"), 20,
                           QStringLiteral("文化程度"));
}

FieldDef highestDegreeField()
{
    return dictionaryField(QStringLiteral("最高学位"), QStringLiteral("ComboBox_ZGXW"), QStringLiteral("ZGXW"), 20,
                           QStringLiteral("最高学位"));
}

FieldDef languagesField()
{
    return textField(QStringLiteral("掌握语种"), QStringLiteral("Edit_ZWYZ"), QStringLiteral("ZWYZ"), 80);
}

// The limit comes from the caller, as in overseasTiesField(), so forms can allow different lengths
// for the same column.
FieldDef onDutyField(int maxLength)
{
    return dictionaryField(QStringLiteral("在岗状态"), QStringLiteral("ComboBox_ZGZT"), QStringLiteral("ZGZT"),
                           maxLength, QStringLiteral("在岗状态"));
}

FieldDef householdField()
{
    return textField(QStringLiteral("户籍所在地"), QStringLiteral("Edit_HJSZZ"), QStringLiteral("HJSZZ"), 40);
}

FieldDef overseasTiesField(int maxLength)
{
    return dictionaryField(QStringLiteral("港澳台侨情况说明"), QStringLiteral("ComboBox_GHTQQK"),
                           QStringLiteral("GHTQQK"), maxLength, QStringLiteral("港澳台侨情况说明"));
}

FieldDef hobbiesField()
{
    return textField(QStringLiteral("专长及业余爱好"), QStringLiteral("Edit_ZCYYAH"), QStringLiteral("ZCYYAH"), 200);
}

QList<FieldDef> homeAddressFields()
{
    // Address and postcode carry the same caption. The postcode is marked beside(), which places
    // it in the row of the field before it, so the two entries must stay adjacent and in this
    // order.
    const QString label = QStringLiteral("家庭住址及邮政编码");
    return {textField(label, QStringLiteral("Edit_JTZZ"), QStringLiteral("JTZZ"), 100),
            textField(label, QStringLiteral("Edit_JTYZBM"), QStringLiteral("JTYZBM"), 6).beside()};
}

// Built like homeAddressFields(), but the caption comes from the caller, and both the address and
// its postcode use it.
QList<FieldDef> workAddressFields(const QString &label)
{
    return {textField(label, QStringLiteral("Edit_QYZZ"), QStringLiteral("QYZZ"), 100),
            textField(label, QStringLiteral("Edit_QYYZBM"), QStringLiteral("QYYZBM"), 6).beside()};
}

FieldDef officePhoneField()
{
    return textField(QStringLiteral("办公电话"), QStringLiteral("Edit_BGDH"), QStringLiteral("BGDH"), 20);
}

FieldDef homePhoneField()
{
    return textField(QStringLiteral("住宅电话"), QStringLiteral("Edit_ZZDH"), QStringLiteral("ZZDH"), 20);
}

FieldDef mobileField()
{
    return textField(QStringLiteral("手机号码"), QStringLiteral("Edit_SJHM"), QStringLiteral("SJHM"), 15);
}

FieldDef emailField()
{
    return textField(QStringLiteral("E-mail地址"), QStringLiteral("Edit_EMAIL"), QStringLiteral("EMAIL"), 50);
}

QList<FieldDef> phoneFields()
{
    return {officePhoneField(), homePhoneField(), mobileField(), emailField()};
}

// Returns eight fields: two for the home, two for the workplace and four for phones and e-mail.
// The label reaches the work address alone.
QList<FieldDef> contactFields(const QString &workAddressLabel)
{
    return fieldRuns({homeAddressFields(), workAddressFields(workAddressLabel), phoneFields()});
}

// dateTextName names the text box next to the date control. Forms pass their own, as category 8
// does with Edit_TopYJRQ, while the column remains YJRQ.
QList<FieldDef> flexibleIntroductionFields(const QString &dateTextName, const QString &message)
{
    return {dateField(QStringLiteral("柔性引进日期"), QStringLiteral("DT_YJRQ"), dateTextName, QStringLiteral("YJRQ"),
                      message),
            textField(QStringLiteral("柔性引进原工作单位"), QStringLiteral("Edit_YJYGZDW"), QStringLiteral("YJYGZDW"),
                      100)};
}

// The date and the text beside it share the caller's caption but are kept in separate columns,
// JLQRQ and GJ.
QList<FieldDef> residenceFields(const QString &label, const QString &dateTextName, const QString &message)
{
    return {dateField(label, QStringLiteral("DT_JLQRQ"), dateTextName, QStringLiteral("JLQRQ"), message),
            textField(label, QStringLiteral("Edit_GJ"), QStringLiteral("GJ"), 20).beside()};
}

// DWSZZQ, DWSSBM, DWLSGX and DWSSHY also occur in workUnitFields(), so a form that took both runs
// would have two fields for each of these columns. The box name for DWSSBM is left to the caller.
QList<FieldDef> registeredUnitFields(const QString &departmentBoxName)
{
    return {provinceCityField(QStringLiteral("单位所在政区"), QStringLiteral("ComboBox_DWSZZQ"),
                              QStringLiteral("DWSZZQ"), 10, 20),
            textField(QStringLiteral("现任行政职务"), QStringLiteral("Edit_XRXZZW"), QStringLiteral("XRXZZW"), 100),
            textField(QStringLiteral("职务级别"), QStringLiteral("Edit_ZWJB"), QStringLiteral("ZWJB"), 20),
            textField(QStringLiteral("单位隶属部门"), departmentBoxName, QStringLiteral("DWSSBM"), 40),
            dictionaryField(QStringLiteral("单位隶属关系"), QStringLiteral("ComboBox_DWLSGX"), QStringLiteral("DWLSGX"),
                            20, QStringLiteral("单位隶属关系")),
            dictionaryField(QStringLiteral("单位登记类型"), QStringLiteral("ComboBox_DWDJLX"), QStringLiteral("DWDJLX"),
                            20, QStringLiteral("单位登记类型")),
            dictionaryField(QStringLiteral("单位所属行业"), QStringLiteral("ComboBox_DWSSHY"), QStringLiteral("DWSSHY"),
                            40, QStringLiteral("单位所属行业")),
            dictionaryField(QStringLiteral("单位类别"), QStringLiteral("ComboBox_DWLB"), QStringLiteral("DWLB"), 20,
                            QStringLiteral("单位类别")),
            dictionaryField(QStringLiteral("归口行业"), QStringLiteral("ComboBox_GKHY"), QStringLiteral("GKHY"), 20,
                            QStringLiteral("归口行业"))};
}

QList<FieldDef> academicianFields()
{
    // Each name captions a date and the text beside it. The suffix keeps the rows apart in the
    // columns: 1 for 中科院, as in DXRQ1 and DRZW1, and 2 for 工程院.
    const QString academy = QStringLiteral("中科院院士");
    const QString engineering = QStringLiteral("工程院院士");
    // Each row: the election date, then division and post beside it.
    return {
        headingRow({QStringLiteral("院士名称"), QStringLiteral("当选日期"), QStringLiteral("所在学部及担任职务")}, 2),
        dateField(academy, QStringLiteral("DT_DXRQ1"), QStringLiteral("Edit_TopZKYYS1"), QStringLiteral("DXRQ1"),
                  QStringLiteral("中科院院士当选日期格式不正确！")),
        textField(academy, QStringLiteral("Edit_DRZW1"), QStringLiteral("DRZW1"), 100).beside(),
        dateField(engineering, QStringLiteral("DT_DXRQ2"), QStringLiteral("Edit_TopZKYYS2"), QStringLiteral("DXRQ2"),
                  QStringLiteral("工程院院士当选日期格式不正确！")),
        textField(engineering, QStringLiteral("Edit_DRZW2"), QStringLiteral("DRZW2"), 100).beside()};
}

// The caption speaks of a year, but the field holds a full date. The text box is Edit_TopGGRQ
// although the column is LXGGRQ, so one name cannot be derived from the other.
FieldDef overseasReturnField()
{
    return dateField(QStringLiteral("海外留学、归国人员归国年份"), QStringLiteral("DT_LXGGRQ"),
                     QStringLiteral("Edit_TopGGRQ"), QStringLiteral("LXGGRQ"),
                     QStringLiteral("海外留学、归国人员归国日期格式不正确！"));
}

// The first caption contains a line break, so it takes two lines on the form.
QList<FieldDef> workUnitFields()
{
    return {textField(QStringLiteral("工作单位\n（全称）"), QStringLiteral("Edit_GZDW"), QStringLiteral("GZDW"), 100),
            dictionaryField(QStringLiteral("单位性质"), QStringLiteral("ComboBox_DWXZ"), QStringLiteral("DWXZ"), 20,
                            QStringLiteral("单位性质")),
            textField(QStringLiteral("单位隶属部门"), QStringLiteral("Edit_DWSSBM"), QStringLiteral("DWSSBM"), 40),
            dictionaryField(QStringLiteral("单位隶属关系"), QStringLiteral("ComboBox_DWLSGX"), QStringLiteral("DWLSGX"),
                            20, QStringLiteral("单位隶属关系")),
            dictionaryField(QStringLiteral("单位所属行业"), QStringLiteral("ComboBox_DWSSHY"), QStringLiteral("DWSSHY"),
                            40, QStringLiteral("单位所属行业")),
            provinceCityField(QStringLiteral("单位所在政区"), QStringLiteral("ComboBox_DWSZZQ"),
                              QStringLiteral("DWSZZQ"), 10, 20)};
}

// Two dictionary choices, each followed by its date: level with DJRQ, then post with PYRQ. A form
// that uses this run has to list both date columns in its dateChecks if they are to be checked, as
// category 8 does.
QList<FieldDef> skillFields()
{
    return {dictionaryField(QStringLiteral("技能等级"), QStringLiteral("ComboBox_JNDJ"), QStringLiteral("JNDJ"), 20,
                            QStringLiteral("技能等级")),
            dateField(QStringLiteral("取得最高技能等级时间"), QStringLiteral("DT_DJRQ"),
                      QStringLiteral("Edit_TopQDDJRQ"), QStringLiteral("DJRQ"),
                      QStringLiteral("取得最高技能等级时间格式不正确！")),
            dictionaryField(QStringLiteral("技能职务"), QStringLiteral("ComboBox_JNZW"), QStringLiteral("JNZW"), 20,
                            QStringLiteral("技能职务")),
            dateField(QStringLiteral("聘用时间"), QStringLiteral("DT_PYRQ"), QStringLiteral("Edit_TopPYRQ"),
                      QStringLiteral("PYRQ"), QStringLiteral("聘用时间格式不正确！"))};
}

// Appends the runs in the order given, without sorting or removing duplicates. An empty run adds
// nothing, and a single field can be passed as a run of one by putting it in braces.
QList<FieldDef> fieldRuns(std::initializer_list<QList<FieldDef>> runs)
{
    QList<FieldDef> fields;
    for (const QList<FieldDef> &run : runs)
        fields += run;
    return fields;
}
