/*
 * Describes each kind of template element by a table of properties and stores an item's values
 * checked against it. The tables are built once per kind and give names, types, defaults, choices
 * and captions. FindProperty looks a name up there, and both setters and the text getter start
 * from it. SetPropertyText checks and normalizes text before storing; SetProperty sends most
 * values through it and checks native numbers itself. Reading falls back to the table's default
 * when an item has no value of its own.
 */
#include "ReportItem.h"

#include "DisplayFormat.h"
#include "EReportError.h"

#include <QRegularExpression>
#include <cmath>

namespace report {

namespace {

using T = TPropertyInfo::Type;

// The caption holds Russian text and is read as UTF-8, while names are plain Latin. isContent
// stays false, so a caller that needs it sets it afterwards.
TPropertyInfo Prop(const char *name, T type, const QVariant &def, const char *caption, QStringList choices = {})
{
    TPropertyInfo p;
    p.name = QString::fromLatin1(name);
    p.type = type;
    p.defaultValue = def;
    p.caption = QString::fromUtf8(caption);
    p.choices = std::move(choices);
    return p;
}

// Splits at each single blank, so a doubled blank in a list would add an empty word to the
// choices.
QStringList Words(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '));
}

// The leading properties shared by text, rect and image. A line has end points instead, and bands
// and pages list their own sizes.
QList<TPropertyInfo> Geometry()
{
    return {Prop("name", T::Text, QString(), "Имя"), Prop("x", T::Real, 0.0, "Слева, мм"),
            Prop("y", T::Real, 0.0, "Сверху, мм"), Prop("width", T::Real, 20.0, "Ширина, мм"),
            Prop("height", T::Real, 5.0, "Высота, мм")};
}

QList<TPropertyInfo> MakeText()
{
    QList<TPropertyInfo> l = Geometry();
    l << Prop("font", T::Text, QStringLiteral("Liberation Sans"), "Шрифт") << Prop("size", T::Real, 10.0, "Размер, пт")
      << Prop("bold", T::Bool, false, "Жирный") << Prop("italic", T::Bool, false, "Курсив")
      << Prop("underline", T::Bool, false, "Подчёркнутый")
      << Prop("color", T::Color, QStringLiteral("#000000"), "Цвет текста")
      << Prop("fill", T::Color, QString(), "Заливка")
      << Prop("align", T::Enum, QStringLiteral("left"), "Выравнивание", Words("left center right justify"))
      << Prop("valign", T::Enum, QStringLiteral("top"), "Вертикально", Words("top center bottom"))
      << Prop("wrap", T::Bool, true, "Перенос слов") << Prop("indent", T::Real, 0.0, "Отступ первой строки, мм")
      << Prop("padding", T::Real, 0.5, "Поля, мм") << Prop("frame", T::Sides, QStringLiteral("none"), "Рамка")
      << Prop("frameWidth", T::Real, 0.2, "Толщина рамки, мм")
      << Prop("frameColor", T::Color, QStringLiteral("#000000"), "Цвет рамки")
      << Prop("canGrow", T::Bool, false, "Растягивается") << Prop("canShrink", T::Bool, false, "Сжимается")
      << Prop("stretch", T::Bool, false, "До низа полосы") << Prop("format", T::Format, QString(), "Формат")
      << Prop("hideZeros", T::Bool, false, "Скрывать нули")
      << Prop("nullText", T::Text, QString(), "Текст пустого значения")
      << Prop("visible", T::Text, QString(), "Условие видимости");
    TPropertyInfo content = Prop("text", T::Text, QString(), "Текст");
    // The one property in these tables that is marked as content; the others stay attributes.
    content.isContent = true;
    l << content;
    return l;
}

QList<TPropertyInfo> MakeLine()
{
    return {Prop("name", T::Text, QString(), "Имя"),
            Prop("x1", T::Real, 0.0, "X1, мм"),
            Prop("y1", T::Real, 0.0, "Y1, мм"),
            Prop("x2", T::Real, 0.0, "X2, мм"),
            Prop("y2", T::Real, 0.0, "Y2, мм"),
            Prop("lineWidth", T::Real, 0.2, "Толщина, мм"),
            Prop("style", T::Enum, QStringLiteral("solid"), "Стиль", Words("solid dash dot")),
            Prop("color", T::Color, QStringLiteral("#000000"), "Цвет"),
            Prop("visible", T::Text, QString(), "Условие видимости")};
}

QList<TPropertyInfo> MakeRect()
{
    QList<TPropertyInfo> l = Geometry();
    l << Prop("lineWidth", T::Real, 0.2, "Толщина, мм") << Prop("color", T::Color, QStringLiteral("#000000"), "Цвет")
      << Prop("fill", T::Color, QString(), "Заливка") << Prop("stretch", T::Bool, false, "До низа полосы")
      << Prop("visible", T::Text, QString(), "Условие видимости")
      << Prop("value", T::Text, QString(), "Доля длины (столбик)")
      << Prop("grow", T::Enum, QStringLiteral("up"), "Столбик растёт", Words("up right"));
    return l;
}

QList<TPropertyInfo> MakeImage()
{
    QList<TPropertyInfo> l = Geometry();
    l << Prop("file", T::Text, QString(), "Файл рядом с шаблоном")
      << Prop("keepAspect", T::Bool, true, "Сохранять пропорции")
      << Prop("visible", T::Text, QString(), "Условие видимости");
    return l;
}

QList<TPropertyInfo> MakeBand()
{
    // The two adjacent literals are joined into one string. The blank after "summary" keeps it
    // apart from "pageFooter"; without it both words would merge into one choice.
    return {Prop("type", T::Enum, QStringLiteral("masterData"), "Тип",
                 Words("reportTitle pageHeader dataHeader groupHeader masterData groupFooter dataFooter summary "
                       "pageFooter child")),
            Prop("name", T::Text, QString(), "Имя"),
            Prop("height", T::Real, 10.0, "Высота, мм"),
            Prop("canGrow", T::Bool, false, "Растягивается"),
            Prop("canShrink", T::Bool, false, "Сжимается"),
            Prop("keepTogether", T::Bool, false, "Не разрывать"),
            Prop("startNewPage", T::Bool, false, "С новой страницы"),
            Prop("onFirstPage", T::Bool, true, "На первой странице"),
            Prop("onLastPage", T::Bool, true, "На последней странице"),
            Prop("repeat", T::Bool, false, "Повторять на каждой странице"),
            Prop("condition", T::Text, QString(), "Условие группы"),
            Prop("group", T::Text, QString(), "Группа"),
            Prop("parent", T::Text, QString(), "Родительская полоса")};
}

// The defaults describe a portrait A4 sheet, 210 x 297 mm, with 190 x 277 mm left inside the
// margins. Storing one property does not alter another, so choosing a different size leaves the
// stored width and height as they were.
QList<TPropertyInfo> MakePage()
{
    return {Prop("size", T::Enum, QStringLiteral("A4"), "Формат бумаги", Words("A4 A5 A3 Letter custom")),
            Prop("width", T::Real, 210.0, "Ширина, мм"),
            Prop("height", T::Real, 297.0, "Высота, мм"),
            Prop("orientation", T::Enum, QStringLiteral("portrait"), "Ориентация", Words("portrait landscape")),
            Prop("marginLeft", T::Real, 10.0, "Поле слева, мм"),
            Prop("marginTop", T::Real, 10.0, "Поле сверху, мм"),
            Prop("marginRight", T::Real, 10.0, "Поле справа, мм"),
            Prop("marginBottom", T::Real, 10.0, "Поле снизу, мм")};
}

QList<TPropertyInfo> MakeTotal()
{
    return {Prop("name", T::Text, QString(), "Имя"),
            Prop("function", T::Enum, QStringLiteral("sum"), "Функция", Words("sum count avg min max")),
            Prop("value", T::Text, QString(), "Выражение"),
            Prop("band", T::Text, QString(), "Полоса данных"),
            Prop("reset", T::Enum, QStringLiteral("report"), "Сброс", Words("report page group")),
            Prop("group", T::Text, QString(), "Группа"),
            Prop("running", T::Bool, true, "Нарастающий")};
}

// Brings a list of frame sides to one spelling, so equal frames compare equal as text. Order and
// repeats do not matter: "right left left" gives "left right", all four sides give "all", and
// blank text gives "none". A text is returned even when a word is unknown, so the caller must look
// at ok before using it.
QString NormalizeSides(const QString &text, bool &ok)
{
    ok = true;
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts == QStringList{QStringLiteral("none")}) {
        return QStringLiteral("none");
    }
    if (parts == QStringList{QStringLiteral("all")}) {
        return QStringLiteral("all");
    }
    const QStringList order = Words("left top right bottom");
    QStringList result;
    for (const QString &side : order) {
        if (parts.contains(side)) {
            result << side;
        }
    }
    // "none" and "all" count only when they stand alone; in "none left" the first word is not a
    // side, so ok becomes false.
    for (const QString &p : parts) {
        if (!order.contains(p)) {
            ok = false;
        }
    }
    if (result.size() == 4) {
        return QStringLiteral("all");
    }
    return result.join(QLatin1Char(' '));
}

const QRegularExpression &ColorPattern()
{
    // Static, so the pattern is built once and shared by later calls.
    static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return re;
}

} // namespace

QString TReportItem::ElementName(Kind kind)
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
    // Reached only by a value outside the enumeration, since the switch covers the kinds listed in
    // KindFromElement.
    return QString();
}

// Finds the kind by comparing with ElementName, so the tag names are written in one place. A new
// kind has to join this list as well as the switches in ElementName and Properties. When nothing
// matches, kind is left untouched.
bool TReportItem::KindFromElement(const QString &element, Kind &kind)
{
    for (Kind k : {Kind::Page, Kind::Band, Kind::Text, Kind::Line, Kind::Rect, Kind::Image, Kind::Total}) {
        if (ElementName(k) == element) {
            kind = k;
            return true;
        }
    }
    return false;
}

const QList<TPropertyInfo> &TReportItem::Properties(Kind kind)
{
    // Built on the first call and kept until the program ends, which is why FindProperty may hand
    // out pointers into these lists. The lists must not change after that.
    static const QList<TPropertyInfo> page = MakePage(), band = MakeBand(), text = MakeText(), line = MakeLine(),
                                      rect = MakeRect(), image = MakeImage(), total = MakeTotal();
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

// Compares names exactly, including case, and returns null for a name this kind does not have. The
// setters turn that null into an exception, the getters into an empty result.
const TPropertyInfo *TReportItem::FindProperty(Kind kind, const QString &name)
{
    for (const TPropertyInfo &p : Properties(kind)) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

// The names come in table order, so reordering a table also reorders whatever is listed from here.
QStringList TReportItem::PropertyNames() const
{
    QStringList names;
    for (const TPropertyInfo &p : Properties()) {
        names << p.name;
    }
    return names;
}

// A stored value wins over the table's default. Items hold just what was set on them, so changing
// a default in a table changes each item that never set that property. An unknown name gives an
// invalid QVariant.
QVariant TReportItem::Property(const QString &name) const
{
    auto it = m_values.constFind(name);
    if (it != m_values.constEnd()) {
        return *it;
    }
    const TPropertyInfo *p = FindProperty(m_kind, name);
    return p ? p->defaultValue : QVariant();
}

// Accepts a native value or its text form. Strings meant for numbers and flags, and values of the
// remaining types, go to SetPropertyText so that they meet the same checks. For a real property,
// the string "12.5" takes that route, while the double 12.5 is checked and stored below.
void TReportItem::SetProperty(const QString &name, const QVariant &value)
{
    const TPropertyInfo *p = FindProperty(m_kind, name);
    if (!p) {
        throw EReportError(QStringLiteral("У элемента «%1» нет свойства «%2».").arg(ElementName(), name));
    }
    switch (p->type) {
    case T::Real:
    case T::Integer:
    case T::Bool:
        if (value.typeId() == QMetaType::QString) {
            SetPropertyText(name, value.toString());
            return;
        }
        break;
    default:
        SetPropertyText(name, value.toString());
        return;
    }
    if (p->type == T::Bool) {
        m_values.insert(name, value.toBool());
        return;
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    // The same limit as for text: finite and within 10000 either way, the bounds included.
    if (!ok || !std::isfinite(v) || std::abs(v) > 10000.0) {
        throw EReportError(QStringLiteral("Свойство «%1»: неверное число.").arg(name));
    }
    if (p->type == T::Integer) {
        // The cast drops the fraction, so 7.9 is stored as 7. The limit above has already made
        // sure that the number fits an int.
        m_values.insert(name, static_cast<int>(v));
    } else {
        m_values.insert(name, v);
    }
}

// Gives the text form that SetPropertyText reads back. An unknown name yields an empty string
// here, whereas the setter throws.
QString TReportItem::PropertyText(const QString &name) const
{
    const TPropertyInfo *p = FindProperty(m_kind, name);
    if (!p) {
        return QString();
    }
    const QVariant v = Property(name);
    switch (p->type) {
    case T::Real:
        // Twelve significant digits hide binary noise: 0.1 + 0.2 prints as 0.3. QString::number
        // writes a decimal point whatever the locale, as the parser expects.
        return QString::number(v.toDouble(), 'g', 12);
    case T::Integer:
        return QString::number(v.toInt());
    case T::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return v.toString();
    }
}

// Checks the text against the property's type and stores it in normalized form. Each failure
// throws before the insert, so a rejected text leaves the earlier value in place.
void TReportItem::SetPropertyText(const QString &name, const QString &text)
{
    const TPropertyInfo *p = FindProperty(m_kind, name);
    if (!p) {
        throw EReportError(QStringLiteral("У элемента «%1» нет свойства «%2».").arg(ElementName(), name));
    }
    // Only builds the exception; the throw stays at each call, where the reader can see that the
    // case ends.
    auto bad = [&](const QString &expected) {
        return EReportError(QStringLiteral("Свойство «%1» = «%2»: ожидается %3.").arg(name, text, expected));
    };
    switch (p->type) {
    case T::Real: {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::abs(v) > 10000.0) {
            throw bad(QStringLiteral("число с точкой, например 12.5"));
        }
        m_values.insert(name, v);
        return;
    }
    case T::Integer: {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (!ok) {
            throw bad(QStringLiteral("целое число"));
        }
        m_values.insert(name, v);
        return;
    }
    case T::Bool:
        // Matched exactly, without trimming: "True" or "1" is refused.
        if (text == QLatin1String("true")) {
            m_values.insert(name, true);
        } else if (text == QLatin1String("false")) {
            m_values.insert(name, false);
        } else {
            throw bad(QStringLiteral("true или false"));
        }
        return;
    case T::Enum:
        if (!p->choices.contains(text)) {
            throw bad(QStringLiteral("одно из: ") + p->choices.join(QStringLiteral(", ")));
        }
        m_values.insert(name, text);
        return;
    case T::Color:
        // Empty text passes and means no colour. Other colours are stored in lower case, so
        // "#FF8800" and "#ff8800" end up the same.
        if (!text.isEmpty() && !ColorPattern().match(text).hasMatch()) {
            throw bad(QStringLiteral("цвет вида #RRGGBB"));
        }
        m_values.insert(name, text.toLower());
        return;
    case T::Sides: {
        bool ok = false;
        const QString sides = NormalizeSides(text, ok);
        if (!ok) {
            throw bad(QStringLiteral("none, all или стороны left top right bottom"));
        }
        m_values.insert(name, sides);
        return;
    }
    case T::Format:
        // The parsed result is dropped: the call serves as a check, and the text itself is kept,
        // trimmed.
        TDisplayFormat::Parse(text); // throws the format's own message
        m_values.insert(name, text.trimmed());
        return;
    case T::Text:
        m_values.insert(name, text);
        return;
    }
}

} // namespace report
