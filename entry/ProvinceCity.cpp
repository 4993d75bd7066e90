/*
 * Splits and joins the stored province-city text and fills the city box from the province chosen
 * beside it. A choice in the province box runs connectCityCascade's handler, which calls
 * FillCities, which in turn reads the names through cityNames.
 */
#include "entry/ProvinceCity.h"

#include "store/Store.h"

#include <QComboBox>

ProvinceCity splitProvinceCity(const QString &stored)
{
    // "广东 广州" gives 广东 and 广州, and " 广州" gives an empty province. Later blanks stay in the city.
    const qsizetype blank = stored.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {QString(), stored};
    return {stored.left(blank), stored.mid(blank + 1)};
}

QString joinProvinceCity(const QString &province, const QString &city)
{
    // The blank is written even for an empty province, so splitting finds the same two parts
    // again, provided the province holds no blank.
    return province + QLatin1Char(' ') + city;
}

const QStringList &provinceList()
{
    static const QStringList provinces = {
        QStringLiteral("北京"), QStringLiteral("天津"), QStringLiteral("河北"), QStringLiteral("山西"),
        QStringLiteral("内蒙古"), QStringLiteral("辽宁"), QStringLiteral("吉林"), QStringLiteral("黑龙江"),
        QStringLiteral("上海"), QStringLiteral("江苏"), QStringLiteral("浙江"), QStringLiteral("安徽"),
        QStringLiteral("福建"), QStringLiteral("江西"), QStringLiteral("山东"), QStringLiteral("河南"),
        QStringLiteral("湖北"), QStringLiteral("湖南"), QStringLiteral("广东"), QStringLiteral("广西"),
        QStringLiteral("海南"), QStringLiteral("重庆"), QStringLiteral("四川"), QStringLiteral("贵州"),
        QStringLiteral("云南"), QStringLiteral("西藏"), QStringLiteral("陕西"), QStringLiteral("甘肃"),
        QStringLiteral("青海"), QStringLiteral("宁夏"), QStringLiteral("新疆"), QStringLiteral("台湾"),
        QStringLiteral("香港"), QStringLiteral("澳门"),
    };
    return provinces;
}

QStringList cityNames(Store &store, const QString &province)
{
    QStringList names;
    const auto rows = store.query(QStringLiteral("select CityName from city where ProvinceName = ?"), {province});
    // A failed query gives the same empty list as a province without cities.
    if (!rows)
        return names;
    for (const QVariantList &row : rows->rows)
        names.append(row.value(0).toString().trimmed());
    return names;
}

void FillCities(Store &store, const QString &province, QComboBox *cityBox)
{
    cityBox->clear();
    cityBox->setEditText(QString());
    cityBox->addItems(cityNames(store, province));
    // Adding items to an empty combo box makes the first one current, so the choice and the text
    // are cleared again after filling.
    cityBox->setCurrentIndex(-1);
    cityBox->setEditText(QString());
}

void connectCityCascade(Store &store, QComboBox *provinceBox, QComboBox *cityBox)
{
    // activated comes only from the user's choice, so setting the province in code leaves the city
    // alone. The store is captured by reference and must outlive both boxes.
    QObject::connect(provinceBox, &QComboBox::activated, cityBox, [&store, provinceBox, cityBox](int) {
        FillCities(store, provinceBox->currentText(), cityBox);
    });
}
