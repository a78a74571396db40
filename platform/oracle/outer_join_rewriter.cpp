#include "platform/oracle/outer_join_rewriter.h"

namespace kavrelin::oracle {

std::string RewriteOuterJoins(const std::string& sql) { return sql; }

}  // namespace kavrelin::oracle
