/*
 * Tests the scoped property list. The Database fixture builds a small tree of scopes, where each
 * object entry owns an element whose Properties list is a nested scope. Table-driven cases name
 * their starting and owning scopes by member pointer, and each loop resolves that pointer against
 * the fixture. The checks cover dotted-path lookup, reverse naming of objects, unique names, and
 * which file an error is charged to. They also cover undo-sink reporting by setters, getters,
 * probe propagation through node links, ownership on destruction, recursive marking, and a
 * randomized check of the name index against a linear scan.
 */
#include "ntl/property_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ntl/custom_element.h"
#include "ntl/expression.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/undo_sink.h"

namespace nodra::ntl {
namespace {

// Counts its own destruction, so ownership rules can be checked.
class TCountedElement : public TCustomElement {
 public:
  // The counter must outlive the element, since the destructor writes through this pointer when a
  // list deletes the element.
  explicit TCountedElement(int* destroyed) : destroyed_(destroyed) {}
  ~TCountedElement() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// A node object with two voltage cells.
class TFakeNode : public TCustomElement {
 public:
  // Only the addresses of re and im count as voltage cells, which is what lets NameOf(&n->im)
  // answer "n1:V".
  bool IsVoltageObject(const void* object) const override { return object == &re || object == &im; }
  Extended re = 0, im = 0;
};

// An object entry whose element has an empty scope with Parent and InstanceName set.
TPropertyList* AddObject(TPropertyList& scope, const std::string& name,
                         std::unique_ptr<TCustomElement> element = nullptr) {
  // A plain element is used when none is given; its Properties list becomes the inner scope that
  // is returned.
  if (!element) element = std::make_unique<TCustomElement>();
  TPropertyList* inner = element->Properties.get();
  // Parent lets a leading dot climb out of this scope, and InstanceName is what FullInstanceName
  // joins, e.g. "X1.sub".
  inner->Parent = &scope;
  inner->InstanceName = name;
  // The inner pointer is taken before the move, since element is empty afterwards; from here the
  // scope lives as long as the entry in scope.
  scope.Add(TProperty::NewElement(name, std::move(element)));
  return inner;
}

// root: Vcc, n1, s, x (int), x (obj: r), f, fa -> f, na -> n1, fx (fixed node), X1 (obj: r, sub (obj: q))
class Database : public ::testing::Test {
 public:  // the cases name scopes by member pointer
  // The order fixes the indices: Vcc 0, n1 1, s 2, int x 3, object x 4, f 5, fa 6, na 7, fx 8, X1
  // 9; the IndexOfName("FX") check relies on fx being 8.
  void SetUp() override {
    root.AddFloat("Vcc", 5);
    root.AddNode("n1");
    root.AddString("s", "\"text\"");
    root.AddInt("x", 3);
    // A second "x" follows the int on purpose: a plain lookup finds the int first, while a dotted
    // search must pass over it to reach the object.
    xScope = AddObject(root, "x");
    xScope->AddFloat("r", 7);
    f = root.AddFloat("f", 1.5);
    // The alias stores a target list and an index; f holds the index that AddFloat returned, so fa
    // points at f's entry.
    root.Add(TProperty::NewAlias("fa", pkFloatRef, &root, f));
    // Index 1 is n1, so na is a node alias on the root's own node.
    root.Add(TProperty::NewAlias("na", pkNodeRef, &root, 1));
    root.AddFixedNode("fx", 12);
    x1 = AddObject(root, "X1");
    x1->AddFloat("r", 1000);
    sub = AddObject(*x1, "sub");
    sub->AddFloat("q", 2);
  }
  TPropertyList root;
  // These point into scopes owned by elements in root's entries, so they stay valid only as long
  // as root keeps those entries.
  TPropertyList* xScope = nullptr;
  TPropertyList* x1 = nullptr;
  TPropertyList* sub = nullptr;
  int32_t f = 0;
};

TEST_F(Database, FindPathResolvesPaths) {
  struct Case {
    const char* name;
    // A null member pointer means the root; otherwise the scope is read with this->*from.
    TPropertyList* Database::*from;
    const char* path;
    int code;
    // On success this is the length consumed up to the end of the found name ("Vcc:V" gives 3,
    // leaving the suffix). On failure it marks where the search stopped: 1 for the dot in "f.y", 3
    // for the start of "zz" in "X1.zz", 0 when the first name fails.
    int pathPos;
    const char* found;  // name of the entry found
    TPropertyList* Database::*owner;
  } cases[] = {
      {"plain name", nullptr, "Vcc", 0, 3, "Vcc", nullptr},
      {"case-insensitive", nullptr, "vCC", 0, 3, "Vcc", nullptr},
      {"suffix left to the caller", nullptr, "Vcc:V", 0, 3, "Vcc", nullptr},
      {"first of two same names", nullptr, "x", 0, 1, "x", nullptr},
      {"int does not stop a dotted search", nullptr, "x.r", 0, 3, "r", &Database::xScope},
      {"two objects deep", nullptr, "X1.sub.q", 0, 8, "q", &Database::sub},
      {"leading dot goes to the parent", &Database::x1, ".Vcc", 0, 4, "Vcc", nullptr},
      {"two dots go up twice", &Database::sub, "..Vcc", 0, 5, "Vcc", nullptr},
      {"into an object and back up", nullptr, "X1..Vcc", 0, 7, "Vcc", nullptr},
      {"dot after a float", nullptr, "f.y", 5, 1, nullptr, nullptr},
      {"dot after a float alias", nullptr, "fa.y", 5, 2, nullptr, nullptr},
      {"dot after a node alias", nullptr, "na.y", 5, 2, nullptr, nullptr},
      {"dot after a string", nullptr, "s.y", 5, 1, nullptr, nullptr},
      {"dot after a fixed node does not stop", nullptr, "fx.y", 1, 0, nullptr, nullptr},
      {"unknown member", nullptr, "X1.zz", 1, 3, nullptr, nullptr},
      {"unknown name", nullptr, "nope", 1, 0, nullptr, nullptr},
      {"leading dot at the root", nullptr, ".Vcc", 1, 0, nullptr, nullptr},
      {"empty path", nullptr, "", 1, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    TPropertyList* from = c.from ? this->*c.from : &root;
    // Error code 1 is the identifier-not-found code in the message table; code 5 is what a dot
    // after a float, string or their aliases produces.
    TPathResult r = from->FindPath(c.path);
    EXPECT_EQ(r.ErrorCode, c.code) << c.name;
    EXPECT_EQ(r.PathPos, c.pathPos) << c.name;
    if (c.found) {
      ASSERT_NE(r.Entry, nullptr) << c.name;
      EXPECT_EQ(r.Entry->Name(), c.found) << c.name;
      TPropertyList* owner = c.owner ? this->*c.owner : &root;
      EXPECT_EQ(r.Owner, owner) << c.name;
      // Index is a position in Owner, not in the scope the search started from, e.g. "X1.sub.q"
      // gives q's index inside sub.
      EXPECT_EQ(owner->At(r.Index), r.Entry) << c.name;
    } else {
      EXPECT_EQ(r.Entry, nullptr) << c.name;
    }
  }
  // Find stops at the first name match and does not follow aliases, while FindResolved returns the
  // alias target, here f's entry.
  EXPECT_EQ(root.Find("x")->Kind, pkInt);
  EXPECT_EQ(root.Find("fa")->Kind, pkFloatRef);
  EXPECT_EQ(root.FindResolved("fa"), root.At(f));
  // An index one past the end resolves to null rather than failing.
  EXPECT_EQ(root.ResolveProperty(root.Count()), nullptr);
  EXPECT_EQ(root.IndexOfName("FX"), 8);
}

TEST_F(Database, FindOwnerEntryAndNames) {
  TCustomElement* subElement = x1->Find("sub")->Element();
  // FindOwnerEntry searches nested scopes for the entry holding the object; it matches an element
  // as well as a value cell.
  EXPECT_EQ(root.FindOwnerEntry(subElement), x1->Find("sub"));
  EXPECT_EQ(root.FindOwnerEntry(sub->Find("q")->Value), sub->Find("q"));
  // f is the fixture's own int, not a cell held by any entry, so nothing is found.
  EXPECT_EQ(root.FindOwnerEntry(&f), nullptr);
  // Both fa (index 6) and na (index 7) hold &root as their target list, and the first, fa, is
  // returned.
  EXPECT_EQ(root.FindOwnerEntry(&root), root.Find("fa"));  // an alias holds its target list
  EXPECT_EQ(sub->FullInstanceName(), "X1.sub");
  // The root has no InstanceName, so its full name is empty and no dot is added.
  EXPECT_EQ(root.FullInstanceName(), "");

  // Nodes with voltage cells, a probe on a pin alias, a hidden element.
  auto node = std::make_unique<TFakeNode>();
  TFakeNode* n = node.get();
  n->Name = "n1";
  // The unique_ptr gives up the object, and the node entry takes it over; the destroyed count in
  // OwnershipFollowsTheKind shows node entries delete their elements.
  root.Find("n1")->SetElement(node.release());
  TProbe probe;
  TProperty* pin = x1->AddNode("p");
  // A node alias in X1 targeting root's n1; the probe attached to it is named through the alias as
  // "X1.pin:I".
  x1->Add(TProperty::NewAlias("pin", pkNodeRef, &root, 1));
  x1->Find("pin")->AttachProbe(&probe);
  // Values inside this element's scope are named "?" in the cases below.
  TPropertyList* hidden = AddObject(root, "&3");
  hidden->AddFloat("w", 1);

  struct Case {
    const char* name;
    TPropertyList* from;
    const void* object;
    const char* expected;
  } cases[] = {
      {"the scope itself", &root, &root, "*"},
      {"an entry's value", &root, root.Find("Vcc")->Value, "Vcc"},
      {"an entry itself", &root, root.Find("fa"), "fa"},
      {"an element two objects deep", &root, subElement, "X1.sub"},
      {"a value two objects deep", &root, sub->Find("q")->Value, "X1.sub.q"},
      {"an object's scope", &root, sub, "X1.sub"},
      {"an entry of the parent", sub, root.Find("Vcc")->Value, "..Vcc"},
      {"a sibling through the parent", sub, x1->Find("r")->Value, ".r"},
      {"a node object", &root, n, "n1"},
      {"a voltage cell of a node", &root, &n->im, "n1:V"},
      {"a probe on a node alias", &root, &probe, "X1.pin:I"},
      {"a hidden element", &root, hidden->Find("w")->Value, "?"},
      {"unknown object", &root, &probe + 1, ""},
  };
  (void)pin;
  for (const Case& c : cases) EXPECT_EQ(c.from->NameOf(c.object), c.expected) << c.name;
  // Naming must be false again once every NameOf call has returned.
  EXPECT_FALSE(root.Naming);
  // Detaching leaves no pointer to the local probe in the alias's probe lists once the probe goes
  // out of scope at the end of the body.
  x1->Find("pin")->DetachProbe(&probe);
}

// UniqueName appends the smallest positive number to the stem whose result is not taken by a
// case-insensitive name match; "Net01" does not block "Net1", and names that merely start with the
// stem are ignored.
TEST(PropertyList, UniqueNameTakesTheSmallestFreeNumber) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    const char* expected;
  } cases[] = {
      {"gap in the middle", {"Net1", "Net3"}, "Net2"},
      {"empty list", {}, "Net1"},
      {"case-insensitive", {"net1", "NET2"}, "Net3"},
      {"leading zero is another name", {"Net01"}, "Net1"},
      {"other names ignored", {"Net1x", "R1", "Net"}, "Net1"},
  };
  for (const Case& c : cases) {
    TPropertyList list;
    for (const std::string& n : c.names) list.AddNode(n);
    EXPECT_EQ(TPropertyList::UniqueName(list, "Net"), c.expected) << c.name;
  }
}

TEST(PropertyList, ErrorsNameTheProjectForTheTemporaryCopy) {
  TPropertyList root;
  root.ProjectFile = "/p/amp.ntl";
  root.CompileCopy = "/p/amp.$$$";
  TCodeDiv copy;
  copy.FileName = "/p/amp.$$$";
  // In "a  bcd e", the second NextToken yields "bcd", which starts at offset 3 and ends at 6
  // (exclusive), as the checks on Start and End show.
  copy.LoadFromText("a  bcd e");
  root.Source = &copy;
  copy.NextToken();
  copy.NextToken();
  // The error takes its token and range from the current token of Source; since the copy's file
  // name equals root's CompileCopy, it is charged to ProjectFile.
  root.ErrorAtToken(7);
  EXPECT_EQ(root.Error.Code, 7);
  EXPECT_EQ(root.Error.Token, "bcd");
  EXPECT_EQ(root.Error.Start, 3);
  EXPECT_EQ(root.Error.End, 6);
  EXPECT_EQ(root.Error.FileName, "/p/amp.ntl");

  TPropertyList child;
  child.Parent = &root;
  TCodeDiv library;
  library.FileName = "/lib/std.ntl";
  child.Source = &library;
  // The child has no project of its own, and a library file that is not the compile copy keeps its
  // own name; -1 positions are stored as given.
  child.SetError(25, "Foo", -1, -1);
  EXPECT_EQ(child.Error.FileName, "/lib/std.ntl");
  EXPECT_EQ(child.Error.Start, -1);
  copy.FileName = "x.ntl";
  child.Source = &copy;
  child.SetError(1, "y", 0, 1);
  EXPECT_EQ(child.Error.FileName, "x.ntl");
  // A file whose name equals the root's CompileCopy is charged to the root's project even when it
  // comes from a child scope, so the check walks up through Parent.
  library.FileName = "/p/amp.$$$";
  child.Source = &library;
  child.SetError(1, "y", 0, 1);
  EXPECT_EQ(child.Error.FileName, "/p/amp.ntl");  // the root's project file
  library.FileName = "/p/lib.$$$";  // a user's own file is no copy, whatever its name
  child.SetError(1, "y", 0, 1);
  EXPECT_EQ(child.Error.FileName, "/p/lib.$$$");
}

// A flat copy of one undo record, with Kind stored as an int so a whole vector can be compared
// with the defaulted ==.
struct TRecord {
  int type;
  TPropertyList* list;
  std::string newValue, oldValue, name;
  bool operator==(const TRecord&) const = default;
};

class TFakeUndo : public IUndoSink {
 public:
  // Each record is copied when the setter reports it, so later changes to the list do not alter
  // what was recorded.
  void Record(const TUndoRecord& r) override {
    records.push_back({static_cast<int>(r.Kind), r.List, r.NewValue, r.OldValue, r.Name});
  }
  std::vector<TRecord> records;
};

// Each setter that succeeds reports the owning list, new and old value texts and the entry name.
// Old values show the state before the write: the alias write sees "0.1", which the first SetFloat
// stored. Setters on the wrong kind or on a missing name report nothing.
TEST_F(Database, SettersReportToTheUndoSinkFirst) {
  TFakeUndo undo;
  root.UndoSink = &undo;
  Extended* cell = root.Find("f")->FloatCell();
  root.SetFloat("f", 0.1L);
  // The record names x1 and "r", the scope that owns the entry, not the root the path started
  // from; 1/3 is written with 15 significant digits.
  root.SetFloat("X1.r", 1.0L / 3);
  // Writing through fa records the target entry "f" in root, not the alias name.
  root.SetFloatAt(root.IndexOfName("fa"), 2);  // through the alias
  root.SetInt("x", 7);
  root.SetString("s", "\"new\"");
  root.SetFloat("s", 1);      // not a float: nothing
  root.SetString("Vcc", "1");  // not a text: nothing
  root.SetFloat("missing", 1);
  std::vector<TRecord> expected = {
      {1, &root, "0.1", "1.5", "f"},
      {1, x1, "0.333333333333333", "1000", "r"},
      {1, &root, "2", "0.1", "f"},
      {1, &root, "7", "3", "x"},
      {1, &root, "\"new\"", "\"text\"", "s"},
  };
  EXPECT_EQ(undo.records, expected);
  EXPECT_EQ(root.Find("f")->FloatCell(), cell);  // changed in place: the engine points at it
  EXPECT_EQ(*cell, 2);
  EXPECT_EQ(root.GetString("s"), "\"new\"");
  EXPECT_EQ(root.GetFloat("Vcc"), 5);
  EXPECT_EQ(root.GetIntAt(root.IndexOfName("x")), 7);
}

TEST_F(Database, GettersResolveAndFormat) {
  root.AddFloat("big", 4700);
  // The formula reads Vcc from root, so it evaluates to 5*2 = 10.
  root.Add(TProperty::NewFormula("g", TExpression::CreateFromText("Vcc*2", nullptr, nullptr, &root)));
  struct Case {
    const char* name;
    const char* path;
    const char* text;
  } cases[] = {
      {"float in scaled form", "big", "4.7k"},
      {"formula evaluated", "g", "10"},
      {"integer in decimal", "x", "3"},
      {"text with its quotes", "s", "\"text\""},
      {"alias followed", "fa", "1.5"},
      {"node has no value text", "n1", ""},
      {"missing entry", "nope", ""},
  };
  // Floats come back in scaled form (4700 as "4.7k"), formulas are evaluated first, texts keep
  // their quotes, and nodes or missing names give an empty text.
  for (const Case& c : cases) EXPECT_EQ(root.GetValueText(c.path), c.text) << c.name;
  EXPECT_EQ(root.GetFloat("g"), 10);
  // kUndefined is the answer for anything without a numeric value: a missing name, a node, or a
  // fixed node.
  EXPECT_EQ(root.GetFloat("nope"), kUndefined);
  EXPECT_EQ(root.GetFloat("n1"), kUndefined);
  EXPECT_EQ(root.GetFloat("fx"), kUndefined);
  // Index 0 is the float Vcc, so the int and string getters fall back to 0 and an empty text, just
  // as they do out of range.
  EXPECT_EQ(root.GetIntAt(0), 0);
  EXPECT_EQ(root.GetStringAt(0), "");
  EXPECT_EQ(root.GetStringAt(999), "");
}

// LinkNode turns a node entry into an alias of the target at the given index; its kind follows the
// target, pkNodeRef for a node and pkFixedNodeRef for a fixed node. UnlinkNode reverts it to an
// unlinked pkNode.
TEST(PropertyList, LinkNodePropagatesProbes) {
  TPropertyList outer;
  outer.AddNode("net");
  outer.AddFixedNode("vdd", 5);
  TProperty* net = outer.At(0);
  TPropertyList inner;
  inner.Parent = &outer;
  TProperty* pin = inner.AddNode("a");
  TProbe before, after;
  pin->AttachProbe(&before);

  // While the circuit is being read, probes join the target's own list too.
  outer.LinkNode(0, pin);
  EXPECT_EQ(pin->Kind, pkNodeRef);
  EXPECT_EQ(pin->TargetList(), &outer);
  // Before CircuitComplete, PropagateOwn is set and the pin's probes go into both the target's
  // OwnProbes and AllProbes; probes attached later follow the same path.
  EXPECT_TRUE(pin->PropagateOwn);
  EXPECT_EQ(net->OwnProbes, std::vector<TProbe*>{&before});
  EXPECT_EQ(net->AllProbes, std::vector<TProbe*>{&before});
  pin->AttachProbe(&after);
  EXPECT_EQ(net->OwnProbes, (std::vector<TProbe*>{&before, &after}));
  EXPECT_EQ(inner.NameOf(&after), "a:I");

  outer.UnlinkNode(pin);
  EXPECT_EQ(pin->Kind, pkNode);
  EXPECT_EQ(pin->Value, nullptr);
  EXPECT_TRUE(net->OwnProbes.empty());
  EXPECT_TRUE(net->AllProbes.empty());
  // Unlinking takes the pin's probes out of the target's lists, but the pin keeps its own two
  // probes.
  EXPECT_EQ(pin->AllProbes.size(), 2u);

  // Once the circuit is complete, only the AllProbes chain learns of them.
  outer.CircuitComplete = true;
  outer.LinkNode(1, pin);
  EXPECT_EQ(pin->Kind, pkFixedNodeRef);
  // After CircuitComplete, PropagateOwn stays false, so vdd's OwnProbes stays empty while
  // AllProbes still gets both probes.
  EXPECT_FALSE(pin->PropagateOwn);
  TProperty* vdd = outer.At(1);
  EXPECT_TRUE(vdd->OwnProbes.empty());
  EXPECT_EQ(vdd->AllProbes.size(), 2u);

  // A chain: c -> pin -> vdd; the probe of c reaches the end of the chain.
  TPropertyList deeper;
  deeper.Parent = &inner;
  TProperty* c = deeper.AddNode("c");
  inner.CircuitComplete = true;
  inner.LinkNode(0, c);
  TProbe third;
  c->AttachProbe(&third);
  // The probe of c passes through pin to vdd, so each list along the chain grows from 2 to 3;
  // detaching removes it along the same chain.
  EXPECT_EQ(pin->AllProbes.size(), 3u);
  EXPECT_EQ(vdd->AllProbes.size(), 3u);
  EXPECT_EQ(outer.NameOf(&third), "");  // names only the scope's own aliases
  c->DetachProbe(&third);
  EXPECT_EQ(pin->AllProbes.size(), 2u);
  EXPECT_EQ(vdd->AllProbes.size(), 2u);
  inner.UnlinkNode(c);
  outer.UnlinkNode(pin);
  // The links are undone innermost first, after which nothing reaches vdd.
  EXPECT_TRUE(vdd->AllProbes.empty());

  // Linking to itself or to a missing index changes nothing.
  outer.LinkNode(0, net);
  outer.LinkNode(99, pin);
  EXPECT_EQ(net->Kind, pkNode);
  EXPECT_EQ(pin->Kind, pkNode);
}

// Only element-holding kinds delete their elements when the list goes: o, part, the node n and the
// supply node s make 4. The alias, formula, text, int and float entries hold no counted element.
TEST(PropertyList, OwnershipFollowsTheKind) {
  int destroyed = 0;
  {
    TPropertyList list;
    list.Add(TProperty::NewElement("o", std::make_unique<TCountedElement>(&destroyed)));
    list.Add(TProperty::NewElement("part", std::make_unique<TCountedElement>(&destroyed), pkPartElement));
    TProperty* node = list.AddNode("n");
    node->SetElement(new TCountedElement(&destroyed));
    TProperty* supply = list.AddFixedNode("s", 5);
    // The fixed node's value is released before the kind changes, so the supply entry holds an
    // element instead.
    supply->ReleaseValue();
    supply->Kind = pkSupplyNode;
    supply->SetElement(new TCountedElement(&destroyed));
    list.Add(TProperty::NewAlias("ref", pkNodeRef, &list, 2));
    list.Add(TProperty::NewFormula("g", TExpression::CreateFromText("1+2", nullptr, nullptr, &list)));
    list.AddString("t", "\"x\"");
    list.AddInt("i", 1);
    list.AddFloat("v", 1);
  }
  EXPECT_EQ(destroyed, 4);

  // Shallow destruction leaves the values to their new owner.
  auto* list = new TPropertyList;
  int32_t v = list->AddFloat("v", 3);
  Extended* cell = list->At(v)->FloatCell();
  auto element = std::make_unique<TCountedElement>(&destroyed);
  list->Add(TProperty::NewElement("o", std::make_unique<TCountedElement>(&destroyed)));
  TCustomElement* kept = list->Find("o")->Element();
  // DestroyShallow frees the list and its entries but neither value cells nor elements, so the
  // cell still reads 3 and the count stays 4 until kept is deleted by hand.
  TPropertyList::DestroyShallow(list);
  EXPECT_EQ(*cell, 3);
  EXPECT_EQ(destroyed, 4);
  delete cell;
  delete kept;
  EXPECT_EQ(destroyed, 5);

  // An element with shared properties keeps the values alive.
  auto owner = std::make_unique<TCustomElement>();
  // With SharedProperties set, destroying the element leaves its properties' values alive, so the
  // test frees the cell itself.
  owner->SharedProperties = true;
  owner->Properties->AddFloat("w", 9);
  Extended* shared = owner->Properties->At(0)->FloatCell();
  owner.reset();
  EXPECT_EQ(*shared, 9);
  delete shared;

  // Destroy leaves the entries to the scope they were handed to.
  auto* from = new TPropertyList;
  from->AddFloat("a", 1);
  from->AddNode("b");
  TPropertyList to;
  for (TProperty* entry : from->Items()) to.Add(entry);
  // The entries now belong to to, which still finds and reads them after from is gone, and
  // renaming one updates to's name index.
  TPropertyList::Destroy(from);
  EXPECT_EQ(to.Count(), 2);
  EXPECT_EQ(to.GetFloat("a"), 1);
  to.At(1)->SetName("bb");
  EXPECT_EQ(to.IndexOfName("bb"), 1);

  // Release rules: node aliases keep their target, values are cleared.
  TPropertyList scope;
  scope.AddNode("n");
  scope.Add(TProperty::NewAlias("r", pkNodeRef, &scope, 0));
  // Releasing a node alias keeps its target list, while releasing a float clears Value to null.
  scope.Find("r")->ReleaseValue();
  EXPECT_EQ(scope.Find("r")->TargetList(), &scope);
  int32_t f = scope.AddFloat("f", 1);
  scope.At(f)->ReleaseValue();
  EXPECT_EQ(scope.At(f)->Value, nullptr);
  auto entry = TProperty::NewFloat("z", 2);
  Extended* z = entry->FloatCell();
  // Shallow destruction of a single entry frees the entry but not its float cell.
  TProperty::DestroyShallow(entry.release());
  EXPECT_EQ(*z, 2);
  delete z;
  (void)element;
}

// SetMarked sets Marked on the element and on the elements of object entries nested at any depth;
// the float entry v has no element and is passed over.
TEST(PropertyList, SetMarkedReachesNestedObjects) {
  TCustomElement top;
  TPropertyList* mid = AddObject(*top.Properties, "mid");
  AddObject(*mid, "leaf");
  top.Properties->AddFloat("v", 1);
  top.SetMarked(1);
  TCustomElement* midElement = top.Properties->Find("mid")->Element();
  EXPECT_EQ(top.Marked, 1);
  EXPECT_EQ(midElement->Marked, 1);
  EXPECT_EQ(mid->Find("leaf")->Element()->Marked, 1);
  top.SetMarked(0);
  EXPECT_EQ(mid->Find("leaf")->Element()->Marked, 0);
}

// The name index of a large scope must answer exactly as the scan does.
TEST(PropertyList, NameIndexAgreesWithTheScan) {
  // The fixed seed makes every run repeat the same sequence of operations, so a failing round and
  // name can be reproduced.
  std::mt19937 random(12345);
  auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
  const char* stems[] = {"a", "B", "net", "Net", "x", "r1", "R1"};
  // 7 stems times 40 numbers make 280 names, with pairs like "net"/"Net" and "r1"/"R1" that match
  // case-insensitively, so duplicates and case clashes are frequent.
  auto name = [&] { return std::string(stems[pick(7)]) + std::to_string(pick(40)); };
  auto scan = [](const TPropertyList& list, const std::string& n) {
    for (int32_t i = 0; i < list.Count(); ++i)
      if (SameText(list.At(i)->Name(), n)) return i;
    return -1;
  };

  TPropertyList list;
  TPropertyList inside;
  inside.AddFloat("v", 4);
  // 200 starting entries put the list above kIndexThreshold, so lookups go through the name index
  // rather than the scan.
  for (int i = 0; i < 200; ++i) list.AddInt(name(), i);
  for (int round = 0; round < 3000; ++round) {
    switch (pick(6)) {
      case 0: list.AddFloat(name(), round); break;
      // The insert position runs from 0 to Count, so appending at the end is covered too.
      case 1: list.Insert(pick(list.Count() + 1), TProperty::NewInt(name(), round)); break;
      case 2: if (list.Count() > 0) list.Delete(pick(list.Count())); break;
      case 3: if (list.Count() > 0) list.Extract(list.Count() - 1).reset(); break;
      // A rename must move the entry within the index; case 5 makes no change and leaves only the
      // queries.
      case 4: if (list.Count() > 0) list.At(pick(list.Count()))->SetName(name()); break;
      default: break;
    }
    for (int q = 0; q < 3; ++q) {
      std::string n = name();
      // Both the index and FindPath must give the first matching position, or -1, exactly as the
      // linear scan does.
      ASSERT_EQ(list.IndexOfName(n), scan(list, n)) << "round " << round << " name " << n;
      TPathResult r = list.FindPath(n);
      ASSERT_EQ(r.Index, scan(list, n)) << "round " << round << " name " << n;
    }
  }
  ASSERT_GT(list.Count(), TPropertyList::kIndexThreshold);

  // Same-named entries of other kinds do not stop a dotted search in an indexed scope either.
  for (int i = 0; i < 100; ++i) list.AddInt("dup", i);
  auto element = std::make_unique<TCustomElement>();
  element->Properties->AddFloat("v", 4);
  list.Add(TProperty::NewElement("DUP", std::move(element)));
  // The 100 int entries named "dup" come before the object "DUP", and as in the unindexed scope
  // they do not stop the dotted search.
  TPathResult r = list.FindPath("dup.v");
  ASSERT_NE(r.Entry, nullptr);
  EXPECT_EQ(r.Entry->Name(), "v");
  list.AddFloat("dup", 1);
  list.Insert(0, TProperty::NewFloat("dup", 2));
  // The float appended after the object does not matter, but the float inserted at position 0 is
  // found first and stops the search with code 5.
  EXPECT_EQ(list.FindPath("dup.v").ErrorCode, 5);
}

TEST(Messages, ErrorTableHasTheReaderTexts) {
  SetLanguage(TLanguage::English);
  // The second argument is put into the message where it names the identifier; codes without text,
  // such as 46 and 50, fall back to the generic messages.
  EXPECT_EQ(ErrorMessage(1, "R5"), "Identifier R5 not found.");
  EXPECT_EQ(ErrorMessage(54, ""), "Expected: \"}\" or \"\"\" (quotation-mark)");
  EXPECT_EQ(ErrorMessage(57, ""), "Keyword \"model\" expected.");
  EXPECT_EQ(ErrorMessage(46, ""), "Undefined error.");
  EXPECT_EQ(ErrorMessage(51, "R1.R"), "Value of parameter R1.R cannot be evaluated.");
  SetLanguage(TLanguage::Polish);
  EXPECT_EQ(ErrorMessage(1, "R5"), "Nie znaleziono identyfikatora: R5");
  EXPECT_EQ(ErrorMessage(56, ""), "Wyrażenie odwołuje się samo do siebie.");
  EXPECT_EQ(ErrorMessage(50, ""), "Nieoczekiwany błąd.");
}

}  // namespace
}  // namespace nodra::ntl
