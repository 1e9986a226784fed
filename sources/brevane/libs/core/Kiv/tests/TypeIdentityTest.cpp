/*
 * Checks run-time type questions and casts on a small hierarchy with a single base, a second base
 * and a virtual base. Leaf combines all three, and the tests ask through pointers to its different
 * parts, where a cast has to adjust the address. Field defaults differ from class to class, so
 * reading one after a cast shows that the pointer landed on the right part.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/TypeIdentity.h"

namespace {

class Root {
  DECLARE_ROOT_TYPE_IDENTITY(Root, "Root")
 public:
  virtual ~Root() = default;
  int root_field = 1;
};

class Client {  // a further base at a fixed position
  DECLARE_ROOT_TYPE_IDENTITY(Client, "Client")
 public:
  virtual ~Client() = default;
  int client_field = 2;
};

class VBase {  // the virtual base
  DECLARE_ROOT_TYPE_IDENTITY(VBase, "VBase")
 public:
  virtual ~VBase() = default;
  int v_field = 3;
};

// The virtual base has no fixed offset: where VBase lies depends on the complete object, so it can
// differ between a plain Middle and the Middle inside a Leaf.
class Middle : public Root, public virtual VBase {
  DECLARE_TYPE_IDENTITY(Middle, "Middle", Root, VBase)
};

// Names only its direct bases; Root and VBase must be found through Middle.
class Leaf : public Middle, public Client {
  DECLARE_TYPE_IDENTITY(Leaf, "Leaf", Middle, Client)
 public:
  int leaf_field = 4;
};

class Unrelated {
  DECLARE_ROOT_TYPE_IDENTITY(Unrelated, "Unrelated")
 public:
  virtual ~Unrelated() = default;
};

class Inherits : public Leaf {};  // no statement: answers as Leaf

}  // namespace

TEST(TypeIdentity, AnswersAllFourOperations) {
  Leaf leaf;
  Root* as_root = &leaf;
  EXPECT_STREQ(as_root->GetTypeName(), "Leaf");
  EXPECT_EQ(as_root->GetTypeId(), Leaf::StaticTypeId());
  for (kiv::TypeId id : {Leaf::StaticTypeId(), Middle::StaticTypeId(), Root::StaticTypeId(), Client::StaticTypeId(),
                         VBase::StaticTypeId()})
    EXPECT_TRUE(as_root->IsKindOf(id));
  EXPECT_FALSE(as_root->IsKindOf(Unrelated::StaticTypeId()));
  // A null id matches no type.
  EXPECT_FALSE(as_root->IsKindOf(nullptr));
  EXPECT_EQ(as_root->Cast(Unrelated::StaticTypeId()), nullptr);
  EXPECT_NE(Root::StaticTypeId(), Client::StaticTypeId());
}

TEST(TypeIdentity, CastDisplacesToBaseParts) {
  Leaf leaf;
  Client* as_client = &leaf;
  VBase* as_v = &leaf;
  // Both sides are compared as void pointers because comparing the typed pointers would convert
  // the Leaf address to the base first and always find them equal.
  ASSERT_NE(static_cast<void*>(as_client), static_cast<void*>(&leaf));  // a real displacement
  ASSERT_NE(static_cast<void*>(as_v), static_cast<void*>(&leaf));
  // Through every base pointer the object answers for itself.
  for (void* through : {static_cast<void*>(as_client->Cast(Leaf::StaticTypeId())),
                        static_cast<void*>(as_v->Cast(Leaf::StaticTypeId())),
                        static_cast<void*>(static_cast<Root*>(&leaf)->Cast(Leaf::StaticTypeId()))})
    EXPECT_EQ(through, static_cast<void*>(&leaf));
  EXPECT_EQ(as_client->Cast(Client::StaticTypeId()), static_cast<void*>(as_client));
  EXPECT_EQ(static_cast<Root*>(&leaf)->Cast(VBase::StaticTypeId()), static_cast<void*>(as_v));
  EXPECT_STREQ(as_client->GetTypeName(), "Leaf");
  EXPECT_STREQ(as_v->GetTypeName(), "Leaf");
  auto* client = kiv::Cast<Client>(static_cast<Root*>(&leaf));
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->client_field, 2);
  auto* v = kiv::Cast<VBase>(as_client);
  // Checked before the field is read, since a failed cast answers null.
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->v_field, 3);
  EXPECT_EQ(kiv::Cast<Leaf>(as_v)->leaf_field, 4);
}

// The answer follows the real object, not what a subclass might add: a plain Middle is neither a
// Leaf nor a Client, so casting it to Client gives null. A null pointer is of no kind and casts to
// null.
TEST(TypeIdentity, NullAndUndeclaredSubclass) {
  Root* none = nullptr;
  EXPECT_FALSE(kiv::IsKindOf<Root>(none));
  EXPECT_EQ(kiv::Cast<Root>(none), nullptr);
  Inherits object;
  EXPECT_STREQ(object.GetTypeName(), "Leaf");
  EXPECT_EQ(object.GetTypeId(), Leaf::StaticTypeId());
  Middle middle;
  EXPECT_FALSE(middle.IsKindOf(Leaf::StaticTypeId()));
  EXPECT_FALSE(middle.IsKindOf(Client::StaticTypeId()));
  EXPECT_EQ(kiv::Cast<Client>(static_cast<Root*>(&middle)), nullptr);
}
