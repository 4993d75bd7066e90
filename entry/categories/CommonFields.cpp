/*
 * Describes the basic-page boxes that category forms share, as plain FieldDef values built with
 * the helpers of Controls. Single-field functions fix label and column, and the list functions
 * string such fields together in form order. Nothing is stored here; every call builds its result
 * anew. A column used here must also stand in the category's write list, and a date column in its
 * date checks, or categoryProblems() reports it.
 */
#include "entry/categories/CommonFields.h"

#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

FieldDef nameField()
{
    return text(u"姓名"_s, u"XM"_s, 20).withFilter(KeyFilter::NoDigits);
}

FieldDef formerNameField()
{
    return text(u"曾用名"_s, u"ZYM"_s, 20).withFilter(KeyFilter::NoDigits);
}

FieldDef sexField()
{
    // The limit of 1 is enough because each choice is a single character.
    return choice(u"性别"_s, u"XB"_s, 1, {u"男"_s, u"女"_s});
}

FieldDef nativePlaceField()
{
    // This kind of field makes two widgets for one column, with names ending in 1 and 2, and so
    // takes two limits.
    return provinceCity(u"籍贯"_s, u"JG"_s, 10, 35);
}

FieldDef birthPlaceField()
{
    return provinceCity(u"出生地"_s, u"CSD"_s, 10, 35);
}

FieldDef nationField()
{
    return dictionary(u"民族"_s, u"MZ"_s, 20, u"民族"_s);
}

FieldDef maritalStatusField()
{
    return dictionary(u"婚姻状况"_s, u"HYZK"_s, 10, u"婚姻状况"_s);
}

FieldDef healthField()
{
    return dictionary(u"健康状况"_s, u"JKZK"_s, 10, u"健康状况"_s);
}

QList<FieldDef> personalFields(NameOrder order)
{
    QList<FieldDef> fields = {nameField()};
    // Only 曾用名 and 性别 trade places; 姓名 stays first and the same six fields follow in either case,
    // nine in all.
    if (order == NameOrder::FormerNameThenSex)
        fields << formerNameField() << sexField();
    else
        fields << sexField() << formerNameField();
    fields << birthDateField(u"出生日期"_s) << nativePlaceField() << birthPlaceField() << nationField()
           << maritalStatusField() << healthField();
    return fields;
}

FieldDef politicalStatusField(int listMaxLength)
{
    // The picker and the text box both serve column ZZMM. The caller sets the limit of the picker
    // only; the text box keeps its 40.
    return pickerWithTextField(u"政治面貌"_s, u"ComboBox_ZZMM"_s, listMaxLength, u"Edit_ZZMM"_s, 40, u"ZZMM"_s,
                               u"政治面貌"_s);
}

FieldDef partyDateField()
{
    return date(u"参加党派日期"_s, u"CJDPRQ"_s, u"参加党派日期格式不正确！"_s);
}

FieldDef politicalNoteField()
{
    return dictionary(u"政治面貌注释"_s, u"ZZMMZS"_s, 100, u"政治面貌注释"_s);
}

QList<FieldDef> politicalFields(int listMaxLength)
{
    return {politicalStatusField(listMaxLength), partyDateField(), politicalNoteField()};
}

FieldDef workStartField(const QString &message)
{
    // The message is the category's own and must not be empty: categoryProblems() reports a date
    // field without one.
    return date(u"参加工作日期"_s, u"CJGZRQ"_s, message);
}

FieldDef educationField()
{
    return dictionary(u"文化程度"_s, u"WHCD"_s, 20, u"文化程度"_s);
}

FieldDef highestDegreeField()
{
    return dictionary(u"最高学位"_s, u"ZGXW"_s, 20, u"最高学位"_s);
}

FieldDef languagesField()
{
    return text(u"掌握语种"_s, u"ZWYZ"_s, 80);
}

FieldDef onDutyField(int maxLength)
{
    return dictionary(u"在岗状态"_s, u"ZGZT"_s, maxLength, u"在岗状态"_s);
}

FieldDef householdField()
{
    return text(u"户籍所在地"_s, u"HJSZZ"_s, 40);
}

FieldDef overseasTiesField(int maxLength)
{
    return dictionary(u"港澳台侨情况说明"_s, u"GHTQQK"_s, maxLength, u"港澳台侨情况说明"_s);
}

FieldDef hobbiesField()
{
    return text(u"专长及业余爱好"_s, u"ZCYYAH"_s, 200);
}

QList<FieldDef> homeAddressFields()
{
    const QString label = u"家庭住址及邮政编码"_s;
    // The order matters: beside() places the postcode box next to the field before it, so nothing
    // may come between the two.
    return {text(label, u"JTZZ"_s, 100), text(label, u"JTYZBM"_s, 6).beside()};
}

QList<FieldDef> workAddressFields(const QString &label)
{
    // Only the label differs between categories; the columns are QYZZ and QYYZBM whatever it says.
    return {text(label, u"QYZZ"_s, 100), text(label, u"QYYZBM"_s, 6).beside()};
}

FieldDef officePhoneField()
{
    return text(u"办公电话"_s, u"BGDH"_s, 20);
}

FieldDef homePhoneField()
{
    return text(u"住宅电话"_s, u"ZZDH"_s, 20);
}

FieldDef mobileField()
{
    return text(u"手机号码"_s, u"SJHM"_s, 15);
}

FieldDef emailField()
{
    return text(u"E-mail地址"_s, u"EMAIL"_s, 50);
}

QList<FieldDef> phoneFields()
{
    return {officePhoneField(), homePhoneField(), mobileField(), emailField()};
}

QList<FieldDef> contactFields(const QString &workAddressLabel)
{
    return fieldRuns({homeAddressFields(), workAddressFields(workAddressLabel), phoneFields()});
}

QList<FieldDef> flexibleIntroductionFields(const QString &dateTextName, const QString &message)
{
    // The text box name becomes a second widget name of the date field, so it must differ from
    // every other widget name in the form.
    return {withTextBox(date(u"柔性引进日期"_s, u"YJRQ"_s, message), dateTextName),
            text(u"柔性引进原工作单位"_s, u"YJYGZDW"_s, 100)};
}

QList<FieldDef> residenceFields(const QString &label, const QString &dateTextName, const QString &message)
{
    return {withTextBox(date(label, u"JLQRQ"_s, message), dateTextName), text(label, u"GJ"_s, 20).beside()};
}

QList<FieldDef> registeredUnitFields(const QString &departmentBoxName)
{
    // DWSZZQ, DWSSBM, DWLSGX and DWSSHY are also in workUnitFields(), so a form holding both lists
    // would show these four columns twice.
    return {provinceCity(u"单位所在政区"_s, u"DWSZZQ"_s, 10, 20),
            text(u"现任行政职务"_s, u"XRXZZW"_s, 100),
            text(u"职务级别"_s, u"ZWJB"_s, 20),
            named(text(u"单位隶属部门"_s, u"DWSSBM"_s, 40), departmentBoxName),
            dictionary(u"单位隶属关系"_s, u"DWLSGX"_s, 20, u"单位隶属关系"_s),
            dictionary(u"单位登记类型"_s, u"DWDJLX"_s, 20, u"单位登记类型"_s),
            dictionary(u"单位所属行业"_s, u"DWSSHY"_s, 40, u"单位所属行业"_s),
            dictionary(u"单位类别"_s, u"DWLB"_s, 20, u"单位类别"_s),
            dictionary(u"归口行业"_s, u"GKHY"_s, 20, u"归口行业"_s)};
}

QList<FieldDef> academicianFields()
{
    const QString academy = u"中科院院士"_s;
    const QString engineering = u"工程院院士"_s;
    // Each row: the election date, then division and post beside it.
    return {headingRow({u"院士名称"_s, u"当选日期"_s, u"所在学部及担任职务"_s}, 2),
            withTextBox(date(academy, u"DXRQ1"_s, u"中科院院士当选日期格式不正确！"_s), u"Edit_TopZKYYS1"_s),
            text(academy, u"DRZW1"_s, 100).beside(),
            withTextBox(date(engineering, u"DXRQ2"_s, u"工程院院士当选日期格式不正确！"_s), u"Edit_TopZKYYS2"_s),
            text(engineering, u"DRZW2"_s, 100).beside()};
}

FieldDef overseasReturnField()
{
    return withTextBox(date(u"海外留学、归国人员归国年份"_s, u"LXGGRQ"_s, u"海外留学、归国人员归国日期格式不正确！"_s),
                       u"Edit_TopGGRQ"_s);
}

QList<FieldDef> workUnitFields()
{
    return {text(u"工作单位\n（全称）"_s, u"GZDW"_s, 100),
            dictionary(u"单位性质"_s, u"DWXZ"_s, 20, u"单位性质"_s),
            text(u"单位隶属部门"_s, u"DWSSBM"_s, 40),
            dictionary(u"单位隶属关系"_s, u"DWLSGX"_s, 20, u"单位隶属关系"_s),
            dictionary(u"单位所属行业"_s, u"DWSSHY"_s, 40, u"单位所属行业"_s),
            provinceCity(u"单位所在政区"_s, u"DWSZZQ"_s, 10, 20)};
}

FieldDef occupationText()
{
    // The widget is named ComboBox_CSGZ although the field is free text. occupationChoices()
    // serves the same column, so a form takes one or the other.
    return named(text(u"从事职业\n（工种）"_s, u"CSGZ"_s, 40), u"ComboBox_CSGZ"_s);
}

FieldDef occupationChoices()
{
    // The label contains a line break and the dictionary name does not, so the two strings cannot
    // share one constant.
    return dictionary(u"从事职业\n（工种）"_s, u"CSGZ"_s, 40, u"从事职业（工种）"_s);
}

QList<FieldDef> skillFields()
{
    return {dictionary(u"技能等级"_s, u"JNDJ"_s, 20, u"技能等级"_s),
            withTextBox(date(u"取得最高技能等级时间"_s, u"DJRQ"_s, u"取得最高技能等级时间格式不正确！"_s),
                        u"Edit_TopQDDJRQ"_s),
            dictionary(u"技能职务"_s, u"JNZW"_s, 20, u"技能职务"_s),
            date(u"聘用时间"_s, u"PYRQ"_s, u"聘用时间格式不正确！"_s)};
}
