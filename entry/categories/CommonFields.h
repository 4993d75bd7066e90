#pragma once

#include "entry/CategoryLayout.h"

#include <QList>
#include <QString>

// Basic-page boxes that several categories show with the same column, limit and choices. What a
// category changes (a limit, a caption, a message) is a parameter, so it stays visible there.

// Where 性别 stands against 曾用名.
enum class NameOrder {
    FormerNameThenSex,
    SexThenFormerName,
};

FieldDef nameField();
FieldDef formerNameField();
FieldDef sexField();
FieldDef nativePlaceField();
FieldDef birthPlaceField();
FieldDef nationField();
FieldDef maritalStatusField();
FieldDef healthField();
// 姓名, 曾用名 and 性别 in the given order, then 出生日期, 籍贯, 出生地, 民族, 婚姻状况, 健康状况.
QList<FieldDef> personalFields(NameOrder order);

FieldDef politicalStatusField(int listMaxLength);
FieldDef partyDateField();
FieldDef politicalNoteField();
// 政治面貌, 参加党派日期, 政治面貌注释.
QList<FieldDef> politicalFields(int listMaxLength);

FieldDef workStartField(const QString &message);
FieldDef educationField();
FieldDef highestDegreeField();
FieldDef languagesField();
FieldDef onDutyField(int maxLength);
FieldDef householdField();
FieldDef overseasTiesField(int maxLength);
FieldDef hobbiesField();

// Address with its postcode box beside it.
QList<FieldDef> homeAddressFields();
QList<FieldDef> workAddressFields(const QString &label);
FieldDef officePhoneField();
FieldDef homePhoneField();
FieldDef mobileField();
FieldDef emailField();
// 办公电话, 住宅电话, 手机号码, E-mail地址.
QList<FieldDef> phoneFields();
// Home address, work address, 办公电话, 住宅电话, 手机号码, E-mail地址.
QList<FieldDef> contactFields(const QString &workAddressLabel);

// 柔性引进日期 and 柔性引进原工作单位.
QList<FieldDef> flexibleIntroductionFields(const QString &dateTextName, const QString &message);
// The permanent-residence date with the nationality box beside it.
QList<FieldDef> residenceFields(const QString &label, const QString &dateTextName, const QString &message);

// 单位所在政区 to 归口行业 of the professional forms; the department box is named by category.
QList<FieldDef> registeredUnitFields(const QString &departmentBoxName);
// The heading strip and the two academician rows under it.
QList<FieldDef> academicianFields();
// The return date from study abroad: a full date, whatever the caption says.
FieldDef overseasReturnField();

// 工作单位 to 单位所在政区 of the skilled-worker forms.
QList<FieldDef> workUnitFields();
// "从事职业（工种）" of the skilled-worker forms, as free text or with the dictionary's occupations.
FieldDef occupationText();
FieldDef occupationChoices();
// 技能等级 to 聘用时间 of the skilled-worker forms.
QList<FieldDef> skillFields();
