// The compiled protocol schema against the message tables the front ends are written from. The
// engine's own tests talk to it through classes generated from the same schema, so a renumbered
// field or a renamed message would pass them all and break every other front end; this pins the
// schema's wire identity: message names and order, field numbers, names, types and repetition, and
// enumeration values.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "communication/Lamira.pb.h"

namespace lamira
{

namespace
{

// The trailing dot belongs to the prefix, so that adding a name gives a full protobuf name and
// removing the prefix leaves the bare one.
const std::string package_prefix = "lamira.proto.";

// One row of the tables. The number is the key by which the field is looked up; the rest is
// compared with what is found there.
struct FieldSpec
{
    int number;
    std::string name;
    std::string type; //!< a scalar type name, or a message or enumeration name without the package
    bool repeated;
};

// The place of an entry in the table counts too, because messages are compared by their index in
// the schema.
struct MessageSpec
{
    std::string name;
    std::vector<FieldSpec> fields;
};

// Enumerations are found by name instead of by position, so one declared inside a message is
// written with that message's name, as in "Polygon.Type".
struct EnumSpec
{
    std::string name; //!< without the package
    std::vector<std::pair<int, std::string>> values;
};

// Every message of the schema, in declaration order, with its fields in number order.
const std::vector<MessageSpec> expected_messages = {
    {"ObjectList", {{1, "objects", "Object", true}, {2, "settings", "Setting", true}}},
    {"Slice",
     {{1, "object_lists", "ObjectList", true},
      {2, "global_settings", "SettingList", false},
      {3, "extruders", "Extruder", true},
      {4, "limit_to_extruder", "SettingExtruder", true}}},
    {"Extruder", {{1, "id", "int32", false}, {2, "settings", "SettingList", false}}},
    {"Object",
     {{1, "id", "int64", false},
      {2, "vertices", "bytes", false},
      {3, "normals", "bytes", false},
      {4, "indices", "bytes", false},
      {5, "settings", "Setting", true},
      {6, "name", "string", false}}},
    {"Progress", {{1, "amount", "float", false}}},
    {"Layer",
     {{1, "id", "int32", false},
      {2, "height", "float", false},
      {3, "thickness", "float", false},
      {4, "polygons", "Polygon", true}}},
    {"Polygon",
     {{1, "type", "Polygon.Type", false},
      {2, "points", "bytes", false},
      {3, "line_width", "float", false},
      {4, "line_thickness", "float", false},
      {5, "line_feedrate", "float", false}}},
    {"LayerOptimized",
     {{1, "id", "int32", false},
      {2, "height", "float", false},
      {3, "thickness", "float", false},
      {4, "path_segment", "PathSegment", true}}},
    {"PathSegment",
     {{1, "extruder", "int32", false},
      {2, "point_type", "PathSegment.PointType", false},
      {3, "points", "bytes", false},
      {4, "line_type", "bytes", false},
      {5, "line_width", "bytes", false},
      {6, "line_thickness", "bytes", false},
      {7, "line_feedrate", "bytes", false}}},
    {"GCodeLayer", {{2, "data", "bytes", false}}},
    {"PrintTimeMaterialEstimates",
     {{1, "time_none", "float", false},
      {2, "time_inset_0", "float", false},
      {3, "time_inset_x", "float", false},
      {4, "time_skin", "float", false},
      {5, "time_support", "float", false},
      {6, "time_skirt", "float", false},
      {7, "time_infill", "float", false},
      {8, "time_support_infill", "float", false},
      {9, "time_travel", "float", false},
      {10, "time_retract", "float", false},
      {11, "time_support_interface", "float", false},
      {12, "materialEstimates", "MaterialEstimates", true}}},
    {"MaterialEstimates", {{1, "id", "int64", false}, {2, "material_amount", "float", false}}},
    {"SettingList", {{1, "settings", "Setting", true}}},
    {"Setting", {{1, "name", "string", false}, {2, "value", "bytes", false}}},
    {"SettingExtruder", {{1, "name", "string", false}, {2, "extruder", "int32", false}}},
    {"GCodePrefix", {{2, "data", "bytes", false}}},
    {"SlicingFinished", {}},
};

// The numbers are what travels in a message, so giving an existing name another number would
// change the meaning of data for a front end built from the old table.
const std::vector<EnumSpec> expected_enums = {
    {"Polygon.Type",
     {{0, "NoneType"},
      {1, "Inset0Type"},
      {2, "InsetXType"},
      {3, "SkinType"},
      {4, "SupportType"},
      {5, "SkirtType"},
      {6, "InfillType"},
      {7, "SupportInfillType"},
      {8, "MoveCombingType"},
      {9, "MoveRetractionType"},
      {10, "SupportInterfaceType"}}},
    {"PathSegment.PointType", {{0, "Point2D"}, {1, "Point3D"}}},
};

// rfind with position 0 can match just at the start, which makes it a prefix test.
// "lamira.proto.Polygon.Type" becomes "Polygon.Type"; a name from elsewhere gets a leading "?", so
// it can't equal a table entry by accident and shows up in the failure text.
std::string withoutPackage(const std::string& full_name)
{
    return full_name.rfind(package_prefix, 0) == 0 ? full_name.substr(package_prefix.size()) : "?" + full_name;
}

/// The field's type as the tables name it.
std::string typeOf(const google::protobuf::FieldDescriptor& field)
{
    // For these two kinds type_name() would merely say "message" or "enum", so the name of the
    // referred type is taken instead. Scalars give their protobuf name, such as "int32" or
    // "bytes".
    switch (field.type())
    {
    case google::protobuf::FieldDescriptor::TYPE_MESSAGE:
        return withoutPackage(field.message_type()->full_name());
    case google::protobuf::FieldDescriptor::TYPE_ENUM:
        return withoutPackage(field.enum_type()->full_name());
    default:
        return field.type_name();
    }
}

// Any generated message leads to the file that declares it. Descriptors of generated classes live
// as long as the process, so returning a reference is fine.
const google::protobuf::FileDescriptor& schema()
{
    return *proto::Slice::descriptor()->file();
}

} // namespace

TEST(ProtocolSchemaTest, FileIsProto3InItsPackage)
{
    EXPECT_EQ(schema().name(), "Lamira.proto");
    EXPECT_EQ(schema().package(), "lamira.proto");
    // The syntax affects the encoding without showing in the tables: in proto3 a plain scalar
    // field that holds its default value isn't written at all.
    EXPECT_EQ(schema().syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
}

TEST(ProtocolSchemaTest, MessagesAndTheirFields)
{
    // An assertion, not an expectation, because the loop uses table indices on the schema and
    // would run past its end if the schema had fewer messages.
    ASSERT_EQ(schema().message_type_count(), static_cast<int>(expected_messages.size()));
    for (size_t message_idx = 0; message_idx < expected_messages.size(); message_idx++)
    {
        const MessageSpec& expected = expected_messages[message_idx];
        // Taken by position, so two messages that changed places fail here even if their fields
        // are unchanged.
        const google::protobuf::Descriptor& message = *schema().message_type(static_cast<int>(message_idx));
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(message.name(), expected.name);
        EXPECT_EQ(message.full_name(), package_prefix + expected.name);
        // The loop below visits the numbers in the table and wouldn't notice an extra field. An
        // equal count together with every number being found means that the two sets of fields are
        // the same.
        EXPECT_EQ(message.field_count(), static_cast<int>(expected.fields.size()));
        for (const FieldSpec& expected_field : expected.fields)
        {
            const google::protobuf::FieldDescriptor* field = message.FindFieldByNumber(expected_field.number);
            // The null descriptor must not be used below; going on with the next field lets one
            // run report all differences of the message.
            if (field == nullptr)
            {
                ADD_FAILURE() << "no field number " << expected_field.number << " (" << expected_field.name << ")";
                continue;
            }
            EXPECT_EQ(field->name(), expected_field.name);
            EXPECT_EQ(typeOf(*field), expected_field.type) << expected_field.name;
            EXPECT_EQ(field->is_repeated(), expected_field.repeated) << expected_field.name;
        }
    }
}

TEST(ProtocolSchemaTest, EnumerationValues)
{
    for (const EnumSpec& expected : expected_enums)
    {
        SCOPED_TRACE(expected.name);
        // The file descriptor lists only top-level enumerations, and these are nested in messages,
        // so they are looked up by full name in the pool of generated types.
        const google::protobuf::EnumDescriptor* enumeration =
            google::protobuf::DescriptorPool::generated_pool()->FindEnumTypeByName(package_prefix + expected.name);
        ASSERT_NE(enumeration, nullptr);
        // As with the fields, the equal count rules out values that the table doesn't know.
        EXPECT_EQ(enumeration->value_count(), static_cast<int>(expected.values.size()));
        for (const auto& [number, name] : expected.values)
        {
            const google::protobuf::EnumValueDescriptor* value = enumeration->FindValueByNumber(number);
            // An identifier can't contain a space, so "no value" never equals a table name: a
            // missing number fails the comparison and the output shows which name was expected.
            EXPECT_EQ(value == nullptr ? "no value" : value->name(), name) << number;
        }
    }
}

} // namespace lamira
