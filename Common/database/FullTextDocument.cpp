#include "database/FullTextDocument.h"

namespace groovedb {

std::string documentInsertSql(std::string_view grooveCondition)
{
    // Each token carries its leading blank inside its own coalesce: a NULL id
    // or an empty relation drops only its own tokens, never the whole text.
    std::string sql =
        "insert into ent_fts (rowid, content) select me.id, 'all'"
        " || coalesce(' l' || me.libraryid, '') || coalesce(' p' || me.powerhandid, '')"
        " || coalesce(' s' || me.timesigid, '') || coalesce(' r' || me.resolutionid, '')"
        " || coalesce(' g' || me.genreid, '')"
        " || coalesce(' ' || (select group_concat('t' || tagid, ' ') from rel_ent_tags where entid = me.id), '')"
        " || coalesce(' ' || (select group_concat('k' || k.kitid, ' ') from rel_ent_kits k where k.entid = me.id),"
        " '') from midientity me";
    if (!grooveCondition.empty())
    {
        sql += " where ";
        sql += grooveCondition;
    }
    return sql + ";";
}

}  // namespace groovedb
