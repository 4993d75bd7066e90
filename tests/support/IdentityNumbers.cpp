/*
 * Weights the 17 digits, sums the products and uses the sum modulo 11 to pick the check character.
 */
#include "tests/support/IdentityNumbers.h"

QString validIdentityNumber(const QString &first17)
{
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += first17.at(i).digitValue() * weights[i];
    return first17 + QLatin1Char("10X98765432"[sum % 11]);
}
