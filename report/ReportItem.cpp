#include "ReportItem.h"

#include "DisplayFormat.h"
#include "EReportError.h"

#include <QRegularExpression>
#include <cmath>

namespace report {

namespace {

using T = TPropertyInfo::Type;

TPropertyInfo prop(const char *name, T type, const QVariant &def, const char *caption, QStringList choices = {})
{
    TPropertyInfo p;
    p.name = QString::fromLatin1(name);
    p.type = type;
    p.defaultValue = def;
    p.caption = QString::fromUtf8(caption);
    p.choices = std::move(choices);
    return p;
}

QStringList words(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '));
}

QList<TPropertyInfo> geometry()
{
    return {prop("name", T::Text, QString(), "Имя"), prop("x", T::Real, 0.0, "Слева, мм"),
            prop("y", T::Real, 0.0, "Сверху, мм"), prop("width", T::Real, 20.0, "Ширина, мм"),
            prop("height", T::Real, 5.0, "Высота, мм")};
}

QList<TPropertyInfo> makeText()
{
    QList<TPropertyInfo> l = geometry();
    l << prop("font", T::Text, QStringLiteral("Liberation Sans"), "Шрифт") << prop("size", T::Real, 10.0, "Размер, пт")
      << prop("bold", T::Bool, false, "Жирный") << prop("italic", T::Bool, false, "Курсив")
      << prop("underline", T::Bool, false, "Подчёркнутый")
      << prop("color", T::Color, QStringLiteral("#000000"), "Цвет текста")
      << prop("fill", T::Color, QString(), "Заливка")
      << prop("align", T::Enum, QStringLiteral("left"), "Выравнивание", words("left center right justify"))
      << prop("valign", T::Enum, QStringLiteral("top"), "Вертикально", words("top center bottom"))
      << prop("wrap", T::Bool, true, "Перенос слов") << prop("indent", T::Real, 0.0, "Отступ первой строки, мм")
      << prop("padding", T::Real, 0.5, "Поля, мм") << prop("frame", T::Sides, QStringLiteral("none"), "Рамка")
      << prop("frameWidth", T::Real, 0.2, "Толщина рамки, мм")
      << prop("frameColor", T::Color, QStringLiteral("#000000"), "Цвет рамки")
      << prop("canGrow", T::Bool, false, "Растягивается") << prop("canShrink", T::Bool, false, "Сжимается")
      << prop("stretch", T::Bool, false, "До низа полосы") << prop("format", T::Format, QString(), "Формат")
      << prop("hideZeros", T::Bool, false, "Скрывать нули")
      << prop("nullText", T::Text, QString(), "Текст пустого значения")
      << prop("visible", T::Text, QString(), "Условие видимости");
    TPropertyInfo content = prop("text", T::Text, QString(), "Текст");
    content.isContent = true;
    l << content;
    return l;
}

QList<TPropertyInfo> makeLine()
{
    return {prop("name", T::Text, QString(), "Имя"),
            prop("x1", T::Real, 0.0, "X1, мм"),
            prop("y1", T::Real, 0.0, "Y1, мм"),
            prop("x2", T::Real, 0.0, "X2, мм"),
            prop("y2", T::Real, 0.0, "Y2, мм"),
            prop("lineWidth", T::Real, 0.2, "Толщина, мм"),
            prop("style", T::Enum, QStringLiteral("solid"), "Стиль", words("solid dash dot")),
            prop("color", T::Color, QStringLiteral("#000000"), "Цвет"),
            prop("visible", T::Text, QString(), "Условие видимости")};
}

QList<TPropertyInfo> makeRect()
{
    QList<TPropertyInfo> l = geometry();
    l << prop("lineWidth", T::Real, 0.2, "Толщина, мм") << prop("color", T::Color, QStringLiteral("#000000"), "Цвет")
      << prop("fill", T::Color, QString(), "Заливка") << prop("stretch", T::Bool, false, "До низа полосы")
      << prop("visible", T::Text, QString(), "Условие видимости")
      << prop("value", T::Text, QString(), "Доля длины (столбик)")
      << prop("grow", T::Enum, QStringLiteral("up"), "Столбик растёт", words("up right"));
    return l;
}

QList<TPropertyInfo> makeImage()
{
    QList<TPropertyInfo> l = geometry();
    l << prop("file", T::Text, QString(), "Файл рядом с шаблоном")
      << prop("keepAspect", T::Bool, true, "Сохранять пропорции")
      << prop("visible", T::Text, QString(), "Условие видимости");
    return l;
}

QList<TPropertyInfo> makeBand()
{
    return {prop("type", T::Enum, QStringLiteral("masterData"), "Тип",
                 words("reportTitle pageHeader dataHeader groupHeader masterData groupFooter dataFooter summary "
                       "pageFooter child")),
            prop("name", T::Text, QString(), "Имя"),
            prop("height", T::Real, 10.0, "Высота, мм"),
            prop("canGrow", T::Bool, false, "Растягивается"),
            prop("canShrink", T::Bool, false, "Сжимается"),
            prop("keepTogether", T::Bool, false, "Не разрывать"),
            prop("startNewPage", T::Bool, false, "С новой страницы"),
            prop("onFirstPage", T::Bool, true, "На первой странице"),
            prop("onLastPage", T::Bool, true, "На последней странице"),
            prop("repeat", T::Bool, false, "Повторять на каждой странице"),
            prop("condition", T::Text, QString(), "Условие группы"),
            prop("group", T::Text, QString(), "Группа"),
            prop("parent", T::Text, QString(), "Родительская полоса")};
}

QList<TPropertyInfo> makePage()
{
    return {prop("size", T::Enum, QStringLiteral("A4"), "Формат бумаги", words("A4 A5 A3 Letter custom")),
            prop("width", T::Real, 210.0, "Ширина, мм"),
            prop("height", T::Real, 297.0, "Высота, мм"),
            prop("orientation", T::Enum, QStringLiteral("portrait"), "Ориентация", words("portrait landscape")),
            prop("marginLeft", T::Real, 10.0, "Поле слева, мм"),
            prop("marginTop", T::Real, 10.0, "Поле сверху, мм"),
            prop("marginRight", T::Real, 10.0, "Поле справа, мм"),
            prop("marginBottom", T::Real, 10.0, "Поле снизу, мм")};
}

QList<TPropertyInfo> makeTotal()
{
    return {prop("name", T::Text, QString(), "Имя"),
            prop("function", T::Enum, QStringLiteral("sum"), "Функция", words("sum count avg min max")),
            prop("value", T::Text, QString(), "Выражение"),
            prop("band", T::Text, QString(), "Полоса данных"),
            prop("reset", T::Enum, QStringLiteral("report"), "Сброс", words("report page group")),
            prop("group", T::Text, QString(), "Группа"),
            prop("running", T::Bool, true, "Нарастающий")};
}

QString normalizeSides(const QString &text, bool &ok)
{
    ok = true;
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts == QStringList{QStringLiteral("none")})
        return QStringLiteral("none");
    if (parts == QStringList{QStringLiteral("all")})
        return QStringLiteral("all");
    const QStringList order = words("left top right bottom");
    QStringList result;
    for (const QString &side : order)
        if (parts.contains(side))
            result << side;
    for (const QString &p : parts)
        if (!order.contains(p))
            ok = false;
    if (result.size() == 4)
        return QStringLiteral("all");
    return result.join(QLatin1Char(' '));
}

const QRegularExpression &colorPattern()
{
    static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return re;
}

} // namespace

QString TReportItem::elementName(Kind kind)
{
    switch (kind) {
    case Kind::Page:
        return QStringLiteral("page");
    case Kind::Band:
        return QStringLiteral("band");
    case Kind::Text:
        return QStringLiteral("text");
    case Kind::Line:
        return QStringLiteral("line");
    case Kind::Rect:
        return QStringLiteral("rect");
    case Kind::Image:
        return QStringLiteral("image");
    case Kind::Total:
        return QStringLiteral("total");
    }
    return QString();
}

bool TReportItem::kindFromElement(const QString &element, Kind &kind)
{
    for (Kind k : {Kind::Page, Kind::Band, Kind::Text, Kind::Line, Kind::Rect, Kind::Image, Kind::Total}) {
        if (elementName(k) == element) {
            kind = k;
            return true;
        }
    }
    return false;
}

const QList<TPropertyInfo> &TReportItem::properties(Kind kind)
{
    static const QList<TPropertyInfo> page = makePage(), band = makeBand(), text = makeText(), line = makeLine(),
                                      rect = makeRect(), image = makeImage(), total = makeTotal();
    switch (kind) {
    case Kind::Page:
        return page;
    case Kind::Band:
        return band;
    case Kind::Text:
        return text;
    case Kind::Line:
        return line;
    case Kind::Rect:
        return rect;
    case Kind::Image:
        return image;
    case Kind::Total:
        return total;
    }
    return text;
}

const TPropertyInfo *TReportItem::findProperty(Kind kind, const QString &name)
{
    for (const TPropertyInfo &p : properties(kind))
        if (p.name == name)
            return &p;
    return nullptr;
}

QStringList TReportItem::propertyNames() const
{
    QStringList names;
    for (const TPropertyInfo &p : properties())
        names << p.name;
    return names;
}

QVariant TReportItem::property(const QString &name) const
{
    auto it = m_values.constFind(name);
    if (it != m_values.constEnd())
        return *it;
    const TPropertyInfo *p = findProperty(m_kind, name);
    return p ? p->defaultValue : QVariant();
}

void TReportItem::setProperty(const QString &name, const QVariant &value)
{
    const TPropertyInfo *p = findProperty(m_kind, name);
    if (!p)
        throw EReportError(QStringLiteral("У элемента «%1» нет свойства «%2».").arg(elementName(), name));
    switch (p->type) {
    case T::Real:
    case T::Integer:
    case T::Bool:
        if (value.typeId() == QMetaType::QString) {
            setPropertyText(name, value.toString());
            return;
        }
        break;
    default:
        setPropertyText(name, value.toString());
        return;
    }
    if (p->type == T::Bool) {
        m_values.insert(name, value.toBool());
        return;
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > 10000.0)
        throw EReportError(QStringLiteral("Свойство «%1»: неверное число.").arg(name));
    if (p->type == T::Integer)
        m_values.insert(name, static_cast<int>(v));
    else
        m_values.insert(name, v);
}

QString TReportItem::propertyText(const QString &name) const
{
    const TPropertyInfo *p = findProperty(m_kind, name);
    if (!p)
        return QString();
    const QVariant v = property(name);
    switch (p->type) {
    case T::Real:
        return QString::number(v.toDouble(), 'g', 12);
    case T::Integer:
        return QString::number(v.toInt());
    case T::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return v.toString();
    }
}

void TReportItem::setPropertyText(const QString &name, const QString &text)
{
    const TPropertyInfo *p = findProperty(m_kind, name);
    if (!p)
        throw EReportError(QStringLiteral("У элемента «%1» нет свойства «%2».").arg(elementName(), name));
    auto bad = [&](const QString &expected) {
        return EReportError(QStringLiteral("Свойство «%1» = «%2»: ожидается %3.").arg(name, text, expected));
    };
    switch (p->type) {
    case T::Real: {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::abs(v) > 10000.0)
            throw bad(QStringLiteral("число с точкой, например 12.5"));
        m_values.insert(name, v);
        return;
    }
    case T::Integer: {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (!ok)
            throw bad(QStringLiteral("целое число"));
        m_values.insert(name, v);
        return;
    }
    case T::Bool:
        if (text == QLatin1String("true"))
            m_values.insert(name, true);
        else if (text == QLatin1String("false"))
            m_values.insert(name, false);
        else
            throw bad(QStringLiteral("true или false"));
        return;
    case T::Enum:
        if (!p->choices.contains(text))
            throw bad(QStringLiteral("одно из: ") + p->choices.join(QStringLiteral(", ")));
        m_values.insert(name, text);
        return;
    case T::Color:
        if (!text.isEmpty() && !colorPattern().match(text).hasMatch())
            throw bad(QStringLiteral("цвет вида #RRGGBB"));
        m_values.insert(name, text.toLower());
        return;
    case T::Sides: {
        bool ok = false;
        const QString sides = normalizeSides(text, ok);
        if (!ok)
            throw bad(QStringLiteral("none, all или стороны left top right bottom"));
        m_values.insert(name, sides);
        return;
    }
    case T::Format:
        TDisplayFormat::parse(text); // throws the format's own message
        m_values.insert(name, text.trimmed());
        return;
    case T::Text:
        m_values.insert(name, text);
        return;
    }
}

} // namespace report
