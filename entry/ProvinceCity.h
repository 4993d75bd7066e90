#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class Store;

// A province-city value is stored as province, one blank, city.
struct ProvinceCity {
    QString province;
    QString city;
};

// Splits at the first blank; a text without a blank is all city.
ProvinceCity splitProvinceCity(const QString &stored);
// Province, one blank, city; a single blank when both are empty.
QString joinProvinceCity(const QString &province, const QString &city);

// The 34 provinces every province box offers, in their fixed order.
const QStringList &provinceList();

// The CityName of every city row of the province, trimmed, in store order.
QStringList cityNames(Store &store, const QString &province);
// Empties the box's text and items, then fills it with the province's cities.
void FillCities(Store &store, const QString &province, QComboBox *cityBox);
// Choosing an item of the province box (not typing into it) refills the city box.
void connectCityCascade(Store &store, QComboBox *provinceBox, QComboBox *cityBox);
