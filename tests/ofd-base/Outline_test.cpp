/*
 * Exercises the ofdBase outline model and its XML decoding. Element is a named text node with a
 * sorted attribute map and ordered child elements. CT_Dest, CT_Action, Goto, CT_OutlineElem,
 * Actions and Outlines read and write their data through those attributes and children, and
 * DestType and EventType map between numbers and text. XmlHelper fills the model from tinyxml2
 * nodes. The helpers flatten models into strings, so each test can compare a whole structure in
 * one assertion.
 */
#include "Element.h"
#include "Outline.h"
#include "XmlHelper.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ofdBase;

namespace {

using Names = std::vector<std::string>;
using Attributes = std::map<std::string, std::string>;

// Prefix of the std::invalid_argument message raised when a sought child is absent; the tests
// below append the sought name or names to it.
const std::string kNoChild = "没有任何子节点,错误的Action结构:";

// Only direct children are listed, as "name=text" in their stored order; attributes and
// grandchildren are left out.
Names NamesOf(const Element& element)
{
    Names names;
    for (const Element& child : element.GetElements())
        names.push_back(child.GetName() + "=" + child.GetText());
    return names;
}

// Any other exception type escapes and fails the test; the sentinel string makes a missing throw
// show up as a mismatch in EXPECT_EQ.
template <typename Call>
std::string InvalidArgumentMessage(Call call)
{
    try {
        call();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "no std::invalid_argument";
}

// Gives the element the name "ofd:Dest" and the given attributes, as input for CT_Dest
// construction and OFDGotoTarget::GetInstance.
Element ElementWith(const Attributes& attributes)
{
    Element element("ofd:Dest", "");
    element.SetAttributes(attributes);
    return element;
}

// An entry per line in pre-order, indented four blanks per level: the title, then the type
// and page ID of every action that leads to a destination, after tabs.
std::string TextOf(const CT_OutlineElem& entry, const std::string& indentation)
{
    std::string text = indentation + entry.GetTitle();
    // Guard needed because GetActions throws std::invalid_argument on an entry without an Actions
    // child.
    if (entry.IsElementExist("Actions"))
        for (const CT_Action& action : entry.GetActions().GetActions()) {
            // std::logic_error covers both the invalid_argument of an action with no action child
            // and the out_of_range of a Goto without Dest, so such actions add nothing to the
            // line.
            try {
                const CT_Dest dest = action.GetAction().GetTarget();
                text += "\t" + dest.GetType().ToString() + "\t" + dest.GetPageID().ToString();
            } catch (const std::logic_error&) {
            }
        }
    text += "\n";
    for (const CT_OutlineElem& child : entry.GetOutlineElems())
        text += TextOf(child, indentation + "    ");
    return text;
}

std::string TextOf(const Outlines& outlines)
{
    std::string text;
    for (const CT_OutlineElem& entry : outlines.GetOutlineElems())
        text += TextOf(entry, "");
    return text;
}

// ---- Element

TEST(ElementTest, AttributesAreReplacedAndAbsentOnesAreEmpty)
{
    // Adding "b" again replaces its value; GetAttributes returns a std::map, so keys come back
    // sorted whatever the insertion order.
    Element element("n", "t");
    element.AddAttribute("b", "1");
    element.AddAttribute("a", "2");
    element.AddAttribute("b", "3");
    EXPECT_EQ((Attributes{{"a", "2"}, {"b", "3"}}), element.GetAttributes());
    // An absent attribute reads as an empty string instead of throwing.
    EXPECT_EQ("", element.GetAttribute("missing"));
}

TEST(ElementTest, CopiesAreDeep)
{
    Element parent("p", "");
    parent.AddElement("c", "before");
    // The copy is taken before the change made through GetElementRef, so it keeping "before" shows
    // children are held by value.
    const Element copy = parent;
    parent.GetElementRef("c").SetText("after");
    EXPECT_EQ("after", parent.GetElement("c").GetText());
    EXPECT_EQ("before", copy.GetElement("c").GetText());
}

TEST(ElementTest, ChildrenKeepInsertionOrderAndAreFoundByName)
{
    Element parent;
    parent.AddElement("a", "1");
    parent.AddElement(Element("b", "2"));
    parent.AddElements({Element("a", "3"), Element("c", "4")});
    EXPECT_EQ((Names{"a=1", "b=2", "a=3", "c=4"}), NamesOf(parent));
    // GetElements(name) returns every match in order, while GetElement(name) returns only the
    // first one.
    const std::list<Element> named = parent.GetElements("a");
    ASSERT_EQ(2u, named.size());
    EXPECT_EQ("3", named.back().GetText());
    EXPECT_EQ("1", parent.GetElement("a").GetText());
    EXPECT_TRUE(parent.IsElementExist("c"));
    EXPECT_FALSE(parent.IsElementExist("d"));
}

TEST(ElementTest, NameListPrefersTheEarliestListedNameOverChildOrder)
{
    Element action("Action", "");
    action.AddElement("ofd:URI", "first");
    action.AddElement("ofd:Goto", "second");
    action.AddElement("ofd:Goto", "third");
    // Search goes by the order of the names listed, not by child order: "ofd:Goto" wins over the
    // earlier "ofd:URI", and within one name the first child ("second") is taken.
    EXPECT_EQ("second", action.GetElement(Names{"ofd:Goto", "ofd:URI"}).GetText());
    EXPECT_EQ("first", action.GetElement(Names{"ofd:Sound", "ofd:URI", "ofd:Goto"}).GetText());
}

TEST(ElementTest, MissingChildThrowsNamingWhatWasSought)
{
    Element element("e", "");
    element.AddElement("present", "");
    EXPECT_EQ(kNoChild + "x", InvalidArgumentMessage([&] { element.GetElement("x"); }));
    EXPECT_EQ(kNoChild + "x", InvalidArgumentMessage([&] { element.GetElementRef("x"); }));
    // In the list form, each name is appended followed by one blank, giving "a b ".
    EXPECT_EQ(kNoChild + "a b ", InvalidArgumentMessage([&] { element.GetElement(Names{"a", "b"}); }));
}

TEST(ElementTest, RemoveAndSetElementKeepTheOrderOfTheOthers)
{
    Element parent;
    for (const char* name : {"a", "b", "c", "a", "d"})
        parent.AddElement(name, "");
    // Every child carrying any listed name is removed, duplicates included, and "absent" is
    // ignored.
    parent.RemoveElementByNames(Names{"a", "d", "absent"});
    EXPECT_EQ((Names{"b=", "c="}), NamesOf(parent));

    parent.AddElement("c", "old");
    // Children at this point are b, c and c=old; SetElement drops both "c" children and appends
    // the new one.
    parent.SetElement(Element("c", "new"));
    EXPECT_EQ((Names{"b=", "c=new"}), NamesOf(parent));
    // Setting "b" from its own reference removes the old "b" and re-appends it, so it moves to the
    // end.
    parent.SetElement(parent.GetElementRef("b"));
    EXPECT_EQ((Names{"c=new", "b="}), NamesOf(parent));
}

// ---- Enumerations and destinations

TEST(OutlineTypesTest, DestTypeAndEventTypeTexts)
{
    // DestType runs from 0 to 4 and EventType from 1 to 3; both directions of the mapping are
    // checked.
    const struct {
        int value;
        std::string text;
    } destTypes[] = {{0, "XYZ"}, {1, "Fit"}, {2, "FitH"}, {3, "FitV"}, {4, "FitR"}},
      eventTypes[] = {{1, "DO"}, {2, "PO"}, {3, "CLICK"}};
    for (const auto& c : destTypes) {
        EXPECT_EQ(c.text, DestType(c.value).ToString());
        EXPECT_EQ(c.value, DestType::GetInstance(c.text).GetValue());
    }
    for (const auto& c : eventTypes) {
        EXPECT_EQ(c.text, EventType(c.value).ToString());
        EXPECT_EQ(c.value, EventType::GetInstance(c.text).GetValue());
    }
    // Values outside each table print "ERROR", and text lookup needs an exact match: case changes,
    // blanks, empty text and "ERROR" itself all give -1.
    for (int unknown : {-1, 5})
        EXPECT_EQ("ERROR", DestType(unknown).ToString()) << unknown;
    for (int unknown : {-1, 0, 4})
        EXPECT_EQ("ERROR", EventType(unknown).ToString()) << unknown;
    for (const char* text : {"fit", "FIT", " Fit", "", "ERROR"})
        EXPECT_EQ(-1, DestType::GetInstance(text).GetValue()) << text;
    for (const char* text : {"click", "", "ERROR"})
        EXPECT_EQ(-1, EventType::GetInstance(text).GetValue()) << text;
}

TEST(CT_DestTest, NumbersAreWrittenWithSixDecimalsAndReadBack)
{
    // The setter for the right edge is called SetRignt yet writes "Right"; values are stored with
    // six decimals, so 0.1234567 is kept as "0.123457" and read back rounded.
    CT_Dest dest;
    dest.SetLeft(1.5);
    dest.SetRignt(-2);
    dest.SetTop(0.1234567);
    dest.SetBottom(297);
    dest.SetZoom(1.25);
    EXPECT_EQ((Attributes{{"Bottom", "297.000000"}, {"Left", "1.500000"}, {"Right", "-2.000000"},
                          {"Top", "0.123457"}, {"Zoom", "1.250000"}}),
              dest.GetAttributes());
    EXPECT_DOUBLE_EQ(1.5, dest.GetLeft());
    EXPECT_DOUBLE_EQ(-2, dest.GetRight());
    EXPECT_DOUBLE_EQ(0.123457, dest.GetTop());
    EXPECT_DOUBLE_EQ(297, dest.GetBottom());
    EXPECT_DOUBLE_EQ(1.25, dest.GetZoom());
}

TEST(CT_DestTest, NumberGettersRequireAParsableAttribute)
{
    // An absent attribute throws std::out_of_range, while text that is empty or has trailing
    // characters ("12mm") throws std::invalid_argument rather than parsing a prefix.
    const CT_Dest empty;
    EXPECT_THROW(empty.GetLeft(), std::out_of_range);
    EXPECT_THROW(empty.GetZoom(), std::out_of_range);
    const CT_Dest junk = OFDGotoTarget::GetInstance(ElementWith({{"Right", "12mm"}, {"Top", ""}}));
    EXPECT_THROW(junk.GetRight(), std::invalid_argument);
    EXPECT_THROW(junk.GetTop(), std::invalid_argument);
}

// The constructor keeps only Type and PageID, so Left is dropped: an unknown type becomes "ERROR",
// an unparsable or missing PageID becomes "0", and both attributes are present even when the
// source had neither.
TEST(CT_DestTest, ConstructionFromAnElementNormalisesTypeAndPageID)
{
    const struct {
        Attributes given;
        Attributes stored;
    } cases[] = {
        {{{"Type", "FitV"}, {"PageID", "42"}, {"Left", "3"}}, {{"Type", "FitV"}, {"PageID", "42"}}},
        {{{"Type", "fit"}, {"PageID", "x"}}, {{"Type", "ERROR"}, {"PageID", "0"}}},
        {{}, {{"Type", "ERROR"}, {"PageID", "0"}}},
    };
    for (const auto& c : cases) {
        const CT_Dest dest(ElementWith(c.given));
        EXPECT_EQ("ofd:Dest", dest.GetName());
        EXPECT_EQ(c.stored, dest.GetAttributes());
    }
}

// Unlike the constructor, GetInstance keeps all attributes and ignores the element name, so Zoom
// stays readable and "FitR" reads back as 4.
TEST(CT_DestTest, GotoTargetViewKeepsAttributesWhateverTheName)
{
    Element other("Elsewhere", "");
    other.AddAttribute("Type", "FitR");
    other.AddAttribute("PageID", "8");
    other.AddAttribute("Zoom", "2");
    const CT_Dest dest = OFDGotoTarget::GetInstance(other);
    EXPECT_EQ(4, dest.GetType().GetValue());
    EXPECT_EQ("8", dest.GetPageID().ToString());
    EXPECT_DOUBLE_EQ(2, dest.GetZoom());
}

// ---- Actions and outline entries

TEST(ActionTest, EventAndGotoRoundTrip)
{
    // The event is stored as its text, "DO" for 1; a default CT_Action has no Event and reads as
    // -1.
    CT_Dest dest;
    dest.SetType(DestType(2));
    dest.SetPageID(ST_RefID(7));
    const CT_Action action(EventType(1), Goto(dest));
    EXPECT_EQ("DO", action.GetAttribute("Event"));
    EXPECT_EQ(1, action.GetEvent().GetValue());
    const CT_Dest target = action.GetAction().GetTarget();
    EXPECT_EQ("FitH", target.GetType().ToString());
    EXPECT_EQ("7", target.GetPageID().ToString());
    EXPECT_EQ(-1, CT_Action().GetEvent().GetValue());
}

TEST(ActionTest, SetActionReplacesAnyActionChild)
{
    // Each SetAction removes the previous action child, whether URI, Movie or Goto, and appends
    // the new one; the non-action "Region" child stays first.
    CT_Action action;
    action.AddElement("Region", "");
    action.SetAction(OFDAction("ofd:URI"));
    action.SetAction(OFDAction("ofd:Movie"));
    action.SetAction(Goto());
    EXPECT_EQ((Names{"Region=", "ofd:Goto="}), NamesOf(action));
}

TEST(ActionTest, MissingPartsThrow)
{
    // The message lists the five action names in the order they are searched.
    const CT_Action bare;
    EXPECT_EQ(kNoChild + "ofd:Goto ofd:URI ofd:Sound ofd:GotoA ofd:Movie ",
              InvalidArgumentMessage([&] { bare.GetAction(); }));
    EXPECT_THROW(Goto().GetTarget(), std::out_of_range);
    CT_Action uri;
    uri.SetAction(OFDAction("ofd:URI"));
    // GetAction returns whatever action child exists viewed as a Goto, even an ofd:URI, and
    // GetTarget then finds no Dest.
    const Goto viewed = uri.GetAction();
    EXPECT_EQ("ofd:URI", viewed.GetName());
    EXPECT_THROW(viewed.GetTarget(), std::out_of_range);
}

TEST(OutlineElemTest, CountExpandedAndTitle)
{
    // Defaults are Count 0 and Expanded false; Expanded is stored as the text "true" or "false",
    // and "True" reads back as false.
    CT_OutlineElem entry("标题");
    EXPECT_EQ("OutlineElem", entry.GetName());
    EXPECT_EQ("标题", entry.GetTitle());
    EXPECT_EQ(0, entry.GetCount());
    EXPECT_FALSE(entry.GetExpanded());
    entry.SetCount(7);
    entry.SetExpanded(false);
    EXPECT_EQ(7, entry.GetCount());
    EXPECT_EQ("false", entry.GetAttribute("Expanded"));
    EXPECT_FALSE(entry.GetExpanded());
    entry.SetExpanded(true);
    EXPECT_TRUE(entry.GetExpanded());
    entry.AddAttribute("Expanded", "True");
    EXPECT_FALSE(entry.GetExpanded());
    EXPECT_EQ("", CT_OutlineElem().GetTitle());
}

TEST(OutlineElemTest, ActionsAndSubEntries)
{
    CT_OutlineElem entry;
    // SetActions appends another Actions child instead of replacing it, and GetActions returns the
    // first one, which is empty here.
    EXPECT_THROW(entry.GetActions(), std::invalid_argument);
    entry.SetActions(Actions());
    Actions second;
    second.AddAction(CT_Action());
    entry.SetActions(second);
    entry.AddOutlineElem(CT_OutlineElem("sub"));
    EXPECT_EQ((Names{"Actions=", "Actions=", "OutlineElem="}), NamesOf(entry));
    EXPECT_TRUE(entry.GetActions().GetActions().empty());
    ASSERT_EQ(1u, entry.GetOutlineElems().size());
    EXPECT_EQ("sub", entry.GetOutlineElems()[0].GetTitle());
}

TEST(OutlineElemTest, ContainersFromElements)
{
    Element anything("Whatever", "");
    anything.AddElement("Action", "");
    anything.AddElement("Other", "");
    // Built from an element of any name, Actions takes the name "Actions" and keeps all its
    // children, yet GetActions counts only the "Action" child.
    const Actions actions(anything);
    EXPECT_EQ("Actions", actions.GetName());
    EXPECT_EQ((Names{"Action=", "Other="}), NamesOf(actions));
    EXPECT_EQ(1u, actions.GetActions().size());

    // Outlines built from an element holds that element as a child, so "Whatever" shows up as the
    // first entry ahead of the added one.
    Outlines outlines(anything);
    outlines.AddOutlineElem(CT_OutlineElem("t"));
    EXPECT_EQ("Outlines", outlines.GetName());
    const std::vector<CT_OutlineElem> entries = outlines.GetOutlineElems();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Whatever", entries[0].GetName());
    EXPECT_EQ("t", entries[1].GetTitle());
}

// ---- Decoders

// "$" stands for the element prefix of each namespace flavour.
const char* const kOutlineXml = R"(
<$Outlines NS>
  <$OutlineElem Title="第一章" Count="2" Expanded="false">
    <$Actions>
      <$Action Event="CLICK"><$Goto><$Dest Type="Fit" PageID="5" Left="1"/></$Goto></$Action>
      <$Action Event="CLICK"><$URI URI="http://example.com/"/></$Action>
      <$Action Event="CLICK"><$Goto><$Dest Type="FitH" PageID="3"/></$Goto></$Action>
    </$Actions>
    <$OutlineElem Title="1.1">
      <$Actions><$Action><$Goto><$Dest Type="fit" PageID="7"/></$Goto></$Action></$Actions>
      <$OutlineElem Title="1.1.1"/>
    </$OutlineElem>
    <$Extension/>
    <$OutlineElem Title="1.2"/>
  </$OutlineElem>
  <$OutlineElem Title="第二章">
    <$Actions><$Action><$Goto><$Dest PageID="9"/></$Goto></$Action></$Actions>
  </$OutlineElem>
  <$OutlineElem><$Actions><$Action><$Goto/></$Action></$Actions></$OutlineElem>
</$Outlines>)";

// Replaces every "$" with the prefix, then the first "NS", which sits in the root tag, with the
// namespace declaration.
std::string WithPrefix(std::string xml, const std::string& prefix, const std::string& ns)
{
    for (size_t at; (at = xml.find('$')) != std::string::npos;)
        xml.replace(at, 1, prefix);
    return xml.replace(xml.find("NS"), 2, ns);
}

// Parse failure is reported with a non-fatal EXPECT, so decoding still runs on whatever root
// exists.
Outlines DecodeOutlines(const std::string& xml)
{
    tinyxml2::XMLDocument doc;
    EXPECT_EQ(tinyxml2::XML_SUCCESS, doc.Parse(xml.c_str())) << xml;
    Outlines outlines;
    XmlHelper().ParseOutlinesNode(doc.RootElement(), outlines);
    return outlines;
}

TEST(OutlineDecoderTest, AnyNamespacePrefixDecodesTheSameOutline)
{
    // The URI action adds nothing; lowercase "fit" becomes ERROR; a Dest without Type gets no
    // attributes and reads as ERROR and 0; the Extension child is skipped; the untitled last entry
    // with an empty Goto gives a bare newline.
    const std::string expected =
        "第一章\tFit\t5\tFitH\t3\n"
        "    1.1\tERROR\t7\n"
        "        1.1.1\n"
        "    1.2\n"
        "第二章\tERROR\t0\n"
        "\n";
    const struct {
        const char* prefix;
        const char* ns;
    } flavours[] = {
        {"ofd:", R"(xmlns:ofd="http://www.ofdspec.org/2016")"},
        {"o:", R"(xmlns:o="http://www.ofdspec.org/2016")"},
        {"", R"(xmlns="http://www.ofdspec.org/2016")"},
    };
    // The same text for prefixed, renamed and default namespaces shows that decoding matches
    // element local names.
    for (const auto& f : flavours)
        EXPECT_EQ(expected, TextOf(DecodeOutlines(WithPrefix(kOutlineXml, f.prefix, f.ns)))) << f.ns;
}

TEST(OutlineDecoderTest, ModelUsesItsOwnNamesAndReadsOnlyGotoDestinations)
{
    // Even an unrelated namespace URI decodes, and the model gets its own "ofd:" names whatever
    // the source prefix.
    const Outlines outlines = DecodeOutlines(WithPrefix(kOutlineXml, "o:", R"(xmlns:o="urn:x")"));
    const std::vector<CT_OutlineElem> entries = outlines.GetOutlineElems();
    ASSERT_EQ(3u, entries.size());
    const CT_OutlineElem& first = entries[0];
    // Extension is dropped, the Dest keeps only PageID and Type, the URI action decodes empty, and
    // Count and Event are not read (0 and -1 despite the XML).
    EXPECT_EQ((Names{"Actions=", "OutlineElem=", "OutlineElem="}), NamesOf(first));
    const std::vector<CT_Action> actions = first.GetActions().GetActions();
    ASSERT_EQ(3u, actions.size());
    EXPECT_EQ((Names{"ofd:Goto="}), NamesOf(actions[0]));
    EXPECT_EQ((Names{"ofd:Dest="}), NamesOf(actions[0].GetAction()));
    EXPECT_EQ((Attributes{{"PageID", "5"}, {"Type", "Fit"}}), actions[0].GetAction().GetTarget().GetAttributes());
    EXPECT_TRUE(actions[1].GetElements().empty());
    EXPECT_EQ(0, first.GetCount());
    EXPECT_EQ(-1, actions[0].GetEvent().GetValue());
    EXPECT_TRUE(entries[2].GetActions().GetActions()[0].GetAction().GetElements().empty());
}

TEST(OutlineDecoderTest, EmptyOrMissingOutlinesGiveNoEntries)
{
    Outlines outlines;
    // A null node leaves the container untouched, and an empty Outlines element yields no entries.
    XmlHelper().ParseOutlinesNode(nullptr, outlines);
    EXPECT_TRUE(outlines.GetElements().empty());
    EXPECT_EQ("", TextOf(outlines));
    EXPECT_EQ("", TextOf(DecodeOutlines(R"(<ofd:Outlines xmlns:ofd="http://www.ofdspec.org/2016"/>)")));
}

// Type and PageID are stored only when both are present, with the same normalising as the CT_Dest
// constructor; otherwise the Dest is kept without attributes, and Zoom is never copied.
TEST(OutlineDecoderTest, DestinationNeedsBothPageIDAndType)
{
    const struct {
        const char* attributes;
        Attributes stored;
    } cases[] = {
        {R"(Type="FitR" PageID="12" Zoom="2")", {{"Type", "FitR"}, {"PageID", "12"}}},
        {R"(Type="fit" PageID="12")", {{"Type", "ERROR"}, {"PageID", "12"}}},
        {R"(Type="XYZ" PageID="abc")", {{"Type", "XYZ"}, {"PageID", "0"}}},
        {R"(PageID="12")", {}},
        {R"(Type="Fit")", {}},
    };
    for (const auto& c : cases) {
        tinyxml2::XMLDocument doc;
        const std::string xml = std::string("<x:Goto xmlns:x=\"urn:x\"><x:Dest ") + c.attributes + "/></x:Goto>";
        ASSERT_EQ(tinyxml2::XML_SUCCESS, doc.Parse(xml.c_str()));
        Goto gotoAction;
        XmlHelper().ParseGotoNode(doc.RootElement(), gotoAction);
        EXPECT_EQ(c.stored, gotoAction.GetTarget().GetAttributes()) << c.attributes;
    }
}

}  // namespace
